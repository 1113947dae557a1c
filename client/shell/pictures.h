#pragma once
// The splash window shown while the client starts, and the about window:
// one picture each, drawn by the program.

#include <QIcon>
#include <QPixmap>
#include <QWidget>

namespace sylvar::client {

// The product picture at a size: the name, what it is for, a quiet pattern.
QPixmap ProductPicture(const QSize& size, bool about);

// The program's icon (windows, the window bar): a stack of goods on the
// product colour, drawn at the usual sizes.
QIcon ProductIcon();

// The borderless splash window (441 × 255), centred on the screen.
class TfrmStart : public QWidget {
    Q_OBJECT
public:
    explicit TfrmStart(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// A borderless window of one picture, centred on the screen; a click closes it.
void ShowAboutWindow(QWidget* parent);

} // namespace sylvar::client
