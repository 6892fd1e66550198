// A message and one button in a dialog frame, until the button or any key is pressed.
#pragma once
#include <cstdint>
#include <string>

struct MessageBox {
    std::string message;
    std::string caption = " OK ";
    uint16_t width = 300;
    uint16_t height = 100;
    uint16_t buttonY = 138;
};

void ShowMessageBox(const MessageBox& box);
// A file operation that the user must hear of: a box as wide as the message needs.
void ShowFileProblem(const std::string& message);
// "Function not yet implemented. Sorry!"
void ShowNotImplemented();
