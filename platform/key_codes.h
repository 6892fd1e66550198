// The codes that ReadKey gives for the keys the program acts on: one byte, or 0xFF and a scan code.
#pragma once

inline constexpr char kKeyCtrlA[] = "\x01";
inline constexpr char kKeyCtrlC[] = "\x03";
inline constexpr char kKeyBackspace[] = "\b";
inline constexpr char kKeyTab[] = "\t";
inline constexpr char kKeyEnter[] = "\r";
inline constexpr char kKeyCtrlO[] = "\x0f";
inline constexpr char kKeyCtrlP[] = "\x10";
inline constexpr char kKeyCtrlZ[] = "\x1a";
inline constexpr char kKeyEscape[] = "\x1b";

inline constexpr char kKeyF1[] = "\xff;";
inline constexpr char kKeyF2[] = "\xff<";
inline constexpr char kKeyF3[] = "\xff=";
inline constexpr char kKeyF4[] = "\xff>";
inline constexpr char kKeyF5[] = "\xff?";
inline constexpr char kKeyF7[] = "\xff" "A";
inline constexpr char kKeyHome[] = "\xff" "G";
inline constexpr char kKeyUp[] = "\xff" "H";
inline constexpr char kKeyPageUp[] = "\xff" "I";
inline constexpr char kKeyLeft[] = "\xff" "K";
inline constexpr char kKeyRight[] = "\xff" "M";
inline constexpr char kKeyEnd[] = "\xff" "O";
inline constexpr char kKeyDown[] = "\xff" "P";
inline constexpr char kKeyPageDown[] = "\xff" "Q";
inline constexpr char kKeyDelete[] = "\xff" "S";
// Not a key: the window's close button, queued like one.
inline constexpr char kKeyCloseWindow[] = "\xff" "k";

// The scan codes that KeyHeld answers for.
inline constexpr int kCtrlScanCode = 29;
inline constexpr int kLeftShiftScanCode = 42;
