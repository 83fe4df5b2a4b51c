#include "localization/app/Language.h"

void SetLanguage(const QString &name)
{
    Q_UNUSED(name);
}

void DumpCurrentLanguage()
{
}
