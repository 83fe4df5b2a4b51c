#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The about box: name, version, release line, web address, a description and the state of
// updates. An ordinary window, shown and hidden by the About command. GUI thread only.
class TfmAbout : public QWidget
{
    Q_OBJECT
public:
    explicit TfmAbout(QWidget *parent = nullptr);
    ~TfmAbout() override;

    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *Button1 = nullptr;
    QLabel *Label4 = nullptr;

    void FillAboutBox();
    void Button1Click();
    void Label3Click();

    static TfmAbout *instance() { return s_instance; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    static TfmAbout *s_instance;
};
