#pragma once

// "Function not yet implemented. Sorry!" until its button or any key is pressed.
void ShowNotImplemented();
