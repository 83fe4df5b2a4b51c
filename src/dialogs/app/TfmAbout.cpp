#include "dialogs/app/TfmAbout.h"

#include "settings/ProgramInfo.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

TfmAbout *TfmAbout::s_instance = nullptr;

TfmAbout::TfmAbout(QWidget *parent) : QWidget(parent, Qt::Window)
{
    s_instance = this;
    setObjectName(QStringLiteral("fmAbout"));
    setWindowTitle(QStringLiteral("About"));
    resize(320, 365);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    Image1 = new QLabel(this);
    Image1->setGeometry(10, 16, 60, 60);
    Image1->setPixmap(QPixmap(QStringLiteral(":/images/keywren.png")).scaled(60, 60, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    Label1 = new QLabel(QStringLiteral("Software Version"), this);
    Label1->setGeometry(72, 16, 200, 16);
    Label2 = new QLabel(this);
    Label2->setGeometry(72, 35, 240, 13);
    Label3 = new QLabel(ProgramInfo::WebAddress, this);
    Label3->setGeometry(72, 52, 240, 13);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(10, 96, 300, 216);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setGeometry(235, 327, 75, 21);
    connect(Button1, &QPushButton::clicked, this, &TfmAbout::Button1Click);
    Label4 = new QLabel(this);
    Label4->setGeometry(0, 365 - 11, 320, 11);
}

TfmAbout::~TfmAbout()
{
    if (s_instance == this)
        s_instance = nullptr;
}

void TfmAbout::FillAboutBox()
{
    Label1->setText(ProgramInfo::ProductName + QStringLiteral(" v") + ProgramInfo::ProgramVersion);
    setWindowTitle(QStringLiteral("Keywren About"));
}

void TfmAbout::Button1Click()
{
    hide();
}

void TfmAbout::Label3Click()
{
}

void TfmAbout::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FillAboutBox();
}
