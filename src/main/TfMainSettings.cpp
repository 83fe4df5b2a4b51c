// Applying the parameters and the skin.
#include "main/TfMain.h"

#include "localization/app/Language.h"
#include "morse/MorseDictionary.h"
#include "morse/app/KeyingSession.h"
#include "settings/IntegerText.h"
#include "settings/ParamTable.h"
#include "settings/app/SkinPicture.h"
#include "sound/app/ToneSlots.h"

#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <climits>

namespace {

bool isFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

void TfMain::ApplySettings()
{
    m_params.PinFixedParameters();
    LoadCurrentWork();
    LoadDictionaryFile(m_dictionary, m_params.GetParamStr(prmDictionaryPath));

    const qint32 autoStart = m_params.GetParamInt(prmAutoStart);
    bool toggled = false;
    if ((autoStart == 0 && m_session.running()) || (autoStart == 1 && !m_session.running())) {
        Click(m_menu.miStart);
        toggled = true;
    }
    // A running decoder is restarted so that it takes over the current parameters.
    if (m_session.running() && !toggled) {
        Click(m_menu.miStart);
        Click(m_menu.miStart);
    }

    // An interval of 0 or below switches autosave off (a zero-period timer would save without
    // pause); a product beyond 32 bits is clamped instead of wrapping to a tiny period.
    QTimer *timer = m_ui.tAutoSaveFile;
    if (timer->isActive())
        timer->stop();
    const qint64 interval = qint64(m_params.GetParamInt(prmAutoSaveInterval)) * 1000;
    if (interval > 0) {
        timer->setInterval(static_cast<int>(qMin<qint64>(interval, INT_MAX)));
        timer->start();
    }

    m_language.SetLanguage(m_params.GetParamStr(prmLanguageFile));
    ApplySkin();
    if (const auto height = ParseIntegerText(m_params.GetParamStr(prmPanelHeight)))
        m_ui.Panel1->setFixedHeight(*height);
    m_tones.RebuildToneImages(m_params);
    m_session.toneChanged();
}

void TfMain::ApplySkin()
{
    const QString path = m_params.GetParamStr(prmSkinPath);
    if (!isFile(path))
        return;
    // Whatever goes wrong below, the key pictures are shown again, as they now stand.
    m_ui.Panel2->hide();
    try {
        const QImage skin = LoadSkinImage(path);
        if (!skin.isNull()) {
            const int corner = m_params.GetParamInt(prmSkinTransparentCorner);
            if (const std::optional<SkinPicture> picture = SplitSkinPicture(skin, corner)) {
                const QSize size = picture->keyUp.size();
                for (auto [label, image] : {std::pair{m_ui.iKeyOpen, &picture->keyUp},
                                            std::pair{m_ui.iKeyClose, &picture->keyDown}}) {
                    label->clear();
                    label->setScaledContents(true);
                    label->setPixmap(QPixmap::fromImage(*image));
                    label->setGeometry(QRect(QPoint(0, 0), size));
                }
                m_ui.Panel2->resize(size);
            }
        }
    } catch (const std::exception &) {
    }
    m_ui.Panel2->show();
}
