#pragma once

// The SETUP COLOURS page: changes the interface colours of settings at once; redraws the main screen on leaving.
void RunColourSetupDialog();
