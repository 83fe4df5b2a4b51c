#pragma once

#include <QFrame>

class QLabel;
class SendingSession;

// Where a sending exercise is keyed: shows the text to key and what the sending session has
// decoded of it (`decodedFormat`, %1 the text), takes the focus when clicked, and hands its key
// presses and releases to the session as virtual-key codes (a held key's repeats left out).
// GUI thread only.
class SendingPad : public QFrame
{
    Q_OBJECT
public:
    SendingPad(SendingSession &session, const QString &caption, const QString &decodedFormat,
               QWidget *parent = nullptr);

    void setText(const QString &text);

protected:
    // Tab and the arrows are keys like any other here: they do not move the focus away.
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void forward(const QKeyEvent &event, bool down);

    SendingSession &m_session;
    QLabel *m_text = nullptr;
    QLabel *m_decoded = nullptr;
};
