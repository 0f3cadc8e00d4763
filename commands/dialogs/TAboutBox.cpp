/*
 * Builds the about box as a column of labels and fills in whatever can change just before it is
 * shown. The constructor sets the fixed texts and wires the links and the icon's mouse presses;
 * FormShow then reads the window icon, the title, the file version and the web settings. ShowModal
 * runs FormShow first, so a caller that shows the dialog another way has to do the same, or the
 * name, version and link lines stay empty.
 */
#include "TAboutBox.h"

#include "commands/update_check.h"
#include "core/shell_open.h"
#include "core/text.h"
#include "ui/application.h"
#include "ui/messagebox.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
const char *const kEdition = "Desktop Edition";

// Appends a label to the column, so the order of the calls in the constructor is the order of the
// lines in the box.
QLabel *Line(QWidget *owner, QVBoxLayout *column, const char *name)
{
    auto *label = new QLabel(owner);
    label->setObjectName(QString::fromLatin1(name));
    column->addWidget(label);
    return label;
}

// A link label for a web page of the maker; plain text when the page is not set up.
void SetLink(QLabel *label, const std::string &caption, const std::string &address)
{
    if (address.empty()) {
        label->setText(ToQString(caption + ": not set up"));
        return;
    }
    // Both parts are escaped because the label reads this as rich text: a quote in the address
    // would otherwise end the href attribute early.
    label->setText(
        QStringLiteral("<a href=\"%1\">%2</a>")
            .arg(ToQString(address).toHtmlEscaped(), ToQString(caption).toHtmlEscaped()));
}
} // namespace

TAboutBox::TAboutBox(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    auto *outer = new QVBoxLayout(this);
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto *column = new QVBoxLayout(panel);
    ProgramIcon = Line(panel, column, "ProgramIcon");
    ProgramIcon->installEventFilter(this);
    ProductName = Line(panel, column, "ProductName");
    QFont bold = ProductName->font();
    bold.setBold(true);
    ProductName->setFont(bold);
    QPalette red = ProductName->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    ProductName->setPalette(red);
    Version = Line(panel, column, "Version");
    Copyright = Line(panel, column, "Copyright");
    Copyright->setText(ToQString("Copyright \xA9 the " + ApplicationTitle() +
                                 " developers. All rights reserved."));
    Telephone = Line(panel, column, "Telephone");
    Telephone->setText(QStringLiteral("Support: see the ReadMe file of the Help menu."));
    HomePage = Line(panel, column, "HomePage");
    MembersPage = Line(panel, column, "MembersPage");
    for (QLabel *link : {HomePage, MembersPage}) {
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        // QLabel opens no page by itself by default; it emits linkActivated, and ShellOpen does
        // the opening.
        connect(link, &QLabel::linkActivated, this,
                [](const QString &address) { ShellOpen(FromQString(address)); });
    }
    outer->addWidget(panel);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    outer->addWidget(OKButton, 0, Qt::AlignHCenter);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

int TAboutBox::ShowModal()
{
    FormShow();
    return ExecModal(*this);
}

std::string TAboutBox::VersionText(const std::string &fileVersion)
{
    std::string words[4];
    std::size_t start = 0;
    for (int k = 0; k < 4 && start <= fileVersion.size(); ++k) {
        const std::size_t dot = fileVersion.find('.', start);
        words[k] =
            fileVersion.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return "Version: " + words[0] + "." + words[1] + "   (Build  " + words[2] + "." + words[3] +
           ")";
}

void TAboutBox::FormShow()
{
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull())
        ProgramIcon->setPixmap(icon.pixmap(32, 32));
    ProductName->setText(ToQString(UpperCase(ApplicationTitle()) + "\n" + kEdition));
    Version->setText(ToQString(VersionText(commands::OwnFileVersion())));
    const commands::WebServiceSettings web = commands::ReadWebServiceSettings();
    const std::string home = web.host.empty() || web.host.find("://") != std::string::npos
                                 ? web.host
                                 : "https://" + web.host + "/";
    SetLink(HomePage, "Home page", home);
    SetLink(MembersPage, "Members' page", web.membersPage);
}

void TAboutBox::ProgramIconMouseDown(Qt::MouseButton button)
{
    if (button == Qt::RightButton)
        MessageBox("Written by the " + ApplicationTitle() + " developers.", "About",
                   MB_ICONINFORMATION);
}

bool TAboutBox::eventFilter(QObject *watched, QEvent *event)
{
    // The icon is a plain QLabel without a signal for presses, so the filter installed in the
    // constructor catches them here. The event is still passed on afterwards.
    if (watched == ProgramIcon && event->type() == QEvent::MouseButtonPress)
        ProgramIconMouseDown(static_cast<QMouseEvent *>(event)->button());
    return QDialog::eventFilter(watched, event);
}
