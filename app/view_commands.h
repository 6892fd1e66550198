// The program's hot keys and menu commands, in the form the views take them.
#pragma once
#include "app/command_dispatch.h"
#include "app/hot_keys.h"
#include "views/view_loop.h"

inline constexpr ViewCommands kProgramCommands{HandleHotKey, RunMenuCommand};
