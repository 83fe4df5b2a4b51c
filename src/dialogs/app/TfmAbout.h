#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class UpdateCheck;

// The about box: name, version, release line, web address, a description and the state of
// updates. An ordinary window, shown and hidden by the About command; closing it only hides it.
// Every fill asks the update server without blocking: the status is appended to the memo when
// the answer comes. It has a property store of its own (no properties: a profile keeps its
// place among the windows). GUI thread only.
class TfmAbout : public QWidget
{
    Q_OBJECT
public:
    explicit TfmAbout(QWidget *parent = nullptr);
    ~TfmAbout() override;

    QLabel *iLogo = nullptr;
    QLabel *lProductVersion = nullptr;      // "Keywren v1.2.3"
    QLabel *lRelease = nullptr;             // "Release 1.2.3"
    QLabel *lWebAddress = nullptr;          // the web page, acting as a link
    QPlainTextEdit *mDescription = nullptr; // the description, then the update status
    QPushButton *bOk = nullptr;
    QLabel *lMotto = nullptr; // the line along the bottom edge

    // Fills the box afresh and starts the update query; a query still running for an earlier
    // fill is dropped, so only the newest answer is shown.
    void FillAboutBox();
    void FormShow();
    void Button1Click();
    void Label3Click();

    // True while the query of the last fill has not answered.
    bool updatePending() const;

    // The word that, found in the memo, makes the OK button show a note instead of closing.
    static const QString SurpriseWord;
    static const QString SurpriseText;
    static const QString DescriptionText;

signals:
    // The status line of the last fill has been appended to the memo.
    void updateStatusShown(const QString &status);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showUpdateResult(const QString &result);

    UpdateCheck *m_update = nullptr;
};
