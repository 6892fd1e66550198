// The licence and about boxes of the Help menu: name, platform, a block of text and the program icon.
#pragma once

void ShowLicenseBox();
void ShowAboutBox();
