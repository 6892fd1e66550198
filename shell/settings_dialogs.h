// The Settings menu's pages for the default editor, the seek base and offset, and the editor character set.
#pragma once

void RunDefaultEditorDialog();
void RunSeekBaseDialog();       // stores its values only on "  OK  "
void RunCharacterSetDialog();   // every click changes settings at once; reloads the editor font on leaving
