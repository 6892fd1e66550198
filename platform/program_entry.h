// The program's own entry, called by the platform's main() once the command line is stored.
#pragma once

int KavelMain();
