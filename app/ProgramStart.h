#pragma once

// Everything the program does between its application object and the login
// window: the library set-up, the profile, the clerk's language, the database
// (a refusal told to the operator) and the windows the menus open. The data
// module must exist. False when the program must end.
bool startProgram();
