#pragma once

// The fixed chrome: menu bar, status panel frame, labels and input boxes, status icons.
void DrawMainScreen();
