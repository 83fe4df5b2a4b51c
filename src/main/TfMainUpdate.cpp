// The Check Update command.
#include "main/TfMain.h"

void TfMain::miCheckUpdateClick()
{
}
