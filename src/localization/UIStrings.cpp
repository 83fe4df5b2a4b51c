/*
 * Supplies the texts in force until a language list brings its own, and looks texts up by number
 * in one table that the whole process shares.
 */
#include "localization/UIStrings.h"

QStringList UIStrings::InitialTexts()
{
    // The position is the number: index 8 holds text 9, uiWaitingForButton, so an entry inserted
    // in the middle would shift every later text.
    return {
        QStringLiteral("Start"),
        QStringLiteral("Stop"),
        QStringLiteral("Playing text as morse, for cancel press 'Esc' key..."),
        QStringLiteral("Operation complete"),
        QStringLiteral("Choose ASCII-code"),
        QStringLiteral("Press to choose ASCII-code"),
        QStringLiteral("OK"),
        QStringLiteral("Cancel"),
        QStringLiteral("Waiting for button to press..."),
        QStringLiteral("Information about available updates"),
        QStringLiteral("Version: \"%s\""),
        QStringLiteral("Error in Connection"),
        QStringLiteral("You already have a latest version"),
        QStringLiteral("Playing morse as morse, for cancel press 'Esc' key..."),
        QStringLiteral("ON"),
        QStringLiteral("OFF"),
    };
}

UIStrings &UIStrings::instance()
{
    static UIStrings table;
    return table;
}

QString GetUIString(int n)
{
    return UIStrings::instance().text(n);
}
