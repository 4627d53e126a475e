/*
 * Builds the project dialog from fixed twips coordinates and keeps its location text in step with
 * the title and folder. A showing starts with prepare(), which fills the controls and picks a
 * layout by mode; the buttons then set the cancelled flag, and the caller reads folder() and
 * title(). Choosing a drive moves the folder list to its root, and a folder or title change
 * recomputes the location. Since instance() reuses one form, prepare() has to run before each
 * showing.
 */
#include "lmfsavedlg.h"

#include "drivefolderlist.h"
#include "pathrules.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace lmf::utilities {

LmfSaveDlg::LmfSaveDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("lmfSaveDlg"));
    setWindowTitle(QStringLiteral("Save Project"));
    setFixedSize(twips(4680), twips(6195));

    m_lbl2 = new QLabel(QStringLiteral("Title"), this);
    m_lbl2->setObjectName(QStringLiteral("lbl2"));
    m_lbl2->setAlignment(Qt::AlignRight | Qt::AlignTop);
    place(m_lbl2, 360, 120, 495, 375);

    m_projectTitle = new QLineEdit(this);
    m_projectTitle->setObjectName(QStringLiteral("projectTitle"));
    place(m_projectTitle, 960, 120, 3615, 375);

    m_lbl3 = new QLabel(QStringLiteral("Location"), this);
    m_lbl3->setObjectName(QStringLiteral("lbl3"));
    m_lbl3->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The negative left lets the wide label end at -720 + 1575 = 855 twips, the same right edge as
    // the Title label (360 + 495).
    place(m_lbl3, -720, 600, 1575, 375);

    m_drive1 = new dialogs::DriveList(this);
    m_drive1->setObjectName(QStringLiteral("Drive1"));
    place(m_drive1, 960, 600, 3615, 315);

    m_dir1 = new dialogs::FolderList(this);
    m_dir1->setObjectName(QStringLiteral("Dir1"));
    place(m_dir1, 960, 960, 3615, 3015);

    m_lbl1 = new QLabel(QStringLiteral("Project To Be Created In:"), this);
    m_lbl1->setObjectName(QStringLiteral("lbl1"));
    place(m_lbl1, 960, 4200, 3615, 255);

    m_projectLocation = new QPlainTextEdit(this);
    m_projectLocation->setObjectName(QStringLiteral("projectLocation"));
    m_projectLocation->setEnabled(false);
    m_projectLocation->setBackgroundRole(QPalette::Button);
    place(m_projectLocation, 960, 4440, 3615, 1095);

    m_line1 = new QFrame(this);
    m_line1->setObjectName(QStringLiteral("Line1"));
    m_line1->setFrameShape(QFrame::HLine);
    m_line1->setFrameShadow(QFrame::Sunken);
    place(m_line1, 120, 5640, 4440, 15);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OKButton"));
    m_ok->setDefault(true);
    place(m_ok, 1440, 5760, 1455, 375);

    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    place(m_cancel, 3000, 5760, 1575, 375);

    // The flag is set before accept() because accept() emits its signals at once, and a listener
    // may already ask cancelled().
    connect(m_ok, &QPushButton::clicked, this, [this] {
        m_cancelled = false;
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_cancelled = true;
        reject();
    });
    connect(m_projectTitle, &QLineEdit::textChanged, this, [this] { updateLocation(); });
    connect(m_dir1, &dialogs::FolderList::pathChanged, this, [this] { updateLocation(); });
    connect(m_drive1, &dialogs::DriveList::driveChosen, this, &LmfSaveDlg::handleDriveChosen);
    updateLocation();
}

LmfSaveDlg &LmfSaveDlg::instance()
{
    // QPointer goes null if the form is ever deleted, so the next call builds a new one instead of
    // returning a dangling reference.
    static QPointer<LmfSaveDlg> form;
    if (!form)
        form = new LmfSaveDlg;
    return *form;
}

int LmfSaveDlg::twips(int value) const
{
    // An inch has 1440 twips: at 96 dpi a width of 4680 becomes 312 pixels. A resolution of zero
    // or less falls back to 96.
    const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    return qRound(double(value) * dpi / 1440.0);
}

QRect LmfSaveDlg::twipsGeometry(const QWidget *control) const
{
    // Must use the same resolution rule as twips(). Rounding to pixels loses detail: at 96 dpi one
    // pixel is 15 twips, so only multiples of 15 come back exactly.
    const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    const auto back = [dpi](int px) { return qRound(double(px) * 1440.0 / dpi); };
    const QRect g = control->geometry();
    return QRect(back(g.x()), back(g.y()), back(g.width()), back(g.height()));
}

void LmfSaveDlg::place(QWidget *w, int left, int top, int width, int height)
{
    // The height is kept at one pixel or more, so the 15-twip separator line doesn't round to
    // nothing at a low resolution.
    w->setGeometry(twips(left), twips(top), twips(width), std::max(1, twips(height)));
}

bool LmfSaveDlg::prepare(const QString &mode, const QString &folder, const QString &title)
{
    setWindowTitle(mode);
    m_cancelled = true;
    if (!m_dir1->setPath(folder))
        return false;
    m_drive1->showDriveOf(m_dir1->path());
    m_projectTitle->setText(title);
    applyMode(mode);
    // setText() signals only when the text differs, so the location is recomputed here without
    // relying on a signal.
    updateLocation();
    return true;
}

// The caption text selects the layout and must match exactly. With another mode, the visibility
// and positions of the previous showing stay.
void LmfSaveDlg::applyMode(const QString &mode)
{
    if (mode == QLatin1String("New Project") || mode == QLatin1String("Save Project As...")) {
        for (QWidget *w : {static_cast<QWidget *>(m_lbl2), static_cast<QWidget *>(m_projectTitle),
                           static_cast<QWidget *>(m_lbl1), static_cast<QWidget *>(m_projectLocation)})
            w->setVisible(true);
        place(m_lbl3, -720, 600, 1575, 375);
        place(m_drive1, 960, 600, 3615, 315);
        place(m_dir1, 960, 1080, 3615, 2790);
    } else if (mode == QLatin1String("Open Project")) {
        for (QWidget *w : {static_cast<QWidget *>(m_lbl2), static_cast<QWidget *>(m_projectTitle),
                           static_cast<QWidget *>(m_lbl1), static_cast<QWidget *>(m_projectLocation)})
            w->setVisible(false);
        // With the title row hidden, the drive row moves up 480 twips (600 to 120) and the folder
        // list grows to 4365.
        place(m_lbl3, -720, 120, 1575, 375);
        place(m_drive1, 960, 120, 3615, 315);
        place(m_dir1, 960, 600, 3615, 4365);
    }
}

QString LmfSaveDlg::folder() const
{
    return m_dir1->path();
}

QString LmfSaveDlg::title() const
{
    return m_projectTitle->text();
}

QString LmfSaveDlg::location() const
{
    return m_projectLocation->toPlainText();
}

void LmfSaveDlg::updateLocation()
{
    m_projectLocation->setPlainText(projectLocation(m_dir1->path(), m_projectTitle->text()));
}

void LmfSaveDlg::handleDriveChosen(const QString &root)
{
    // If the folder list refuses the new root, the drive list is put back to the drive of the
    // folder list's path, so the two agree.
    if (!m_dir1->setPath(root))
        m_drive1->showDriveOf(m_dir1->path());
}

} // namespace lmf::utilities
