/*
 * Draws the product picture with QPainter and shows it in two borderless windows centred on the
 * primary screen's available area. The splash widget redraws the picture at its own size on every
 * paint event, while the about dialog draws it once in its constructor and keeps the pixmap.
 * ProductPicture fills a vertical gradient, outlines a stack of boxes on the right, and writes a
 * title, a subtitle and a bottom line that differs between the two windows. ProductIcon draws the
 * same gradient behind three white squares at five sizes.
 */
#include "client/shell/pictures.h"

#include <QApplication>
#include <QDialog>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace sylvar::client {

namespace {

// Puts the widget's centre on the centre of the available screen area, using the widget's current
// rect, so the size must be fixed first. With no primary screen, the widget stays where it is.
void centre(QWidget* w) {
    if (QScreen* screen = QApplication::primaryScreen())
        w->move(screen->availableGeometry().center() - w->rect().center());
}

// The product's blue-to-teal colour, top to bottom over a height.
QLinearGradient productColour(int height) {
    // The gradient runs along y from 0 to the given height, so the two colours span a whole
    // picture or a whole icon side alike.
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    sky.setColorAt(1, QColor(0x2e, 0x86, 0x8c));
    return sky;
}

class AboutWindow : public QDialog {
public:
    explicit AboutWindow(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog) {
        setObjectName(QStringLiteral("frmAbout"));
        // Drawn once at 441 × 255 in its about form. The window then takes the pixmap's size, so
        // changing this size resizes the window.
        picture_ = ProductPicture(QSize(441, 255), true);
        setFixedSize(picture_.size());
        centre(this);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawPixmap(0, 0, picture_); }
    // Any press accepts the dialog, which ends exec() in ShowAboutWindow.
    void mousePressEvent(QMouseEvent*) override { accept(); }

private:
    QPixmap picture_;
};

} // namespace

QPixmap ProductPicture(const QSize& size, bool about) {
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient covers every pixel of the new pixmap before anything else is drawn on it.
    p.fillRect(pixmap.rect(), productColour(size.height()));

    // Stacked boxes, a shelf of goods, in faint outline on the right.
    p.setPen(QPen(QColor(255, 255, 255, 60), 2));
    // The shelf line sits 40 px above the bottom, and the boxes stack upward from it in 40 px
    // rows.
    const int base = size.height() - 40;
    for (int row = 0; row < 3; ++row) {
        // Row r holds 3 − r boxes (3, 2, 1). Each row shifts 23 px, half of the 46 px step, so its
        // boxes sit over the gaps below. At width 441 and height 255, row 0 starts at x 271, y
        // 175, and row 2's single box is at x 317, y 95.
        for (int col = 0; col <= 2 - row; ++col) {
            const QRect box(size.width() - 170 + col * 46 + row * 23, base - (row + 1) * 40, 42, 36);
            p.drawRect(box);
            p.drawLine(box.left() + 8, box.top() + 12, box.right() - 8, box.top() + 12);
        }
    }
    p.drawLine(size.width() - 190, base, size.width() - 10, base);

    QFont title = QApplication::font();
    title.setPointSize(22);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(28, 40, size.width() - 40, 44), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("进销存管理系统"));
    QFont small = QApplication::font();
    small.setPointSize(11);
    p.setFont(small);
    p.setPen(QColor(0xdd, 0xee, 0xf5));
    p.drawText(QRect(30, 88, size.width() - 40, 24), Qt::AlignLeft, QStringLiteral("Sylvar · 采购 · 销售 · 库存 · 收支"));
    // The bottom line sits 56 px above the lower edge. Its text is the only part that depends on
    // the about flag.
    p.drawText(QRect(30, size.height() - 56, 240, 22), Qt::AlignLeft,
               about ? QStringLiteral("版本 1.9    单击关闭") : QStringLiteral("正在启动，请稍候 ..."));
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    // A thin rule under the subtitle, at a fixed y of 120.
    p.drawLine(30, 120, 200, 120);
    return pixmap;
}

QIcon ProductIcon() {
    QIcon icon;
    for (const int side : {16, 24, 32, 48, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // Scales a 16-px design to each side. At 32, u is 2, so the box at (2.5, 8.5) becomes a 10
        // × 10 square at (5, 17).
        const double u = side / 16.0;
        p.setPen(Qt::NoPen);
        p.setBrush(productColour(side));
        p.drawRoundedRect(QRectF(0, 0, side, side), 3 * u, 3 * u);
        // Three boxes: two below, one on top.
        p.setBrush(Qt::white);
        for (const QRectF& box : {QRectF(2.5, 8.5, 5, 5), QRectF(8.5, 8.5, 5, 5), QRectF(5.5, 2.5, 5, 5)})
            p.drawRect(QRectF(box.x() * u, box.y() * u, box.width() * u, box.height() * u));
        // One pixmap per size, added to a single icon that holds all five.
        icon.addPixmap(pixmap);
    }
    return icon;
}

TfrmStart::TfrmStart(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint | Qt::SplashScreen) {
    setObjectName(QStringLiteral("frmStart"));
    // The same 441 × 255 as the about picture. centre() needs this size already set.
    setFixedSize(441, 255);
    centre(this);
}

void TfrmStart::paintEvent(QPaintEvent*) {
    // The picture is rebuilt at the widget's current size on every repaint, with the starting
    // text.
    QPainter(this).drawPixmap(0, 0, ProductPicture(size(), false));
}

void ShowAboutWindow(QWidget* parent) {
    // The dialog lives on the stack, so exec() blocks until a click accepts it, and it is
    // destroyed on return.
    AboutWindow about(parent);
    about.exec();
}

} // namespace sylvar::client
