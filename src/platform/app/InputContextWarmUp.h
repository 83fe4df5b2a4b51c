#pragma once

// Qt's compose input context (X11, and Wayland without a text-input protocol) reads and
// compiles the locale's compose table on the first key press that reaches a control taking
// text: about 5 ms, several times that on a busy machine, which the first telegraph press after
// start would sound late by. This asks the input context once, with an event that carries no
// key, as soon as a control taking text has the focus, so the table is ready before the first
// press. Does nothing where Qt's platform headers were not there at build time. GUI thread,
// after the application exists.
void WarmUpInputContextOnFirstFocus();
