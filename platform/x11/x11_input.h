// Keys and mouse: the window thread feeds X events in, the program reads the
// key queue, the held keys and the mouse state out.
#pragma once
#include <X11/Xlib.h>

#include <string>

void ResetInput(Display* display);          // a new window: nothing queued, nothing held, pointer outside
void StopInput();                           // the window is closing: wakes a waiting WaitKey
void HandleInputEvent(XEvent& event);       // on the window thread
void PushKeyCode(const std::string& code);  // on the window thread
