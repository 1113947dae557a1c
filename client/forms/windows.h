#pragma once
// The catalogue of child windows the main window opens by component name
// ("frmKh"). The folders that hold windows register them at start-up, so the
// shell opens them without depending on those folders.

#include <QHash>
#include <QString>

#include <functional>

class QWidget;

namespace sylvar::client {

using WindowFactory = std::function<QWidget*(QWidget* parent)>;

inline QHash<QString, WindowFactory>& WindowCatalogue() {
    static QHash<QString, WindowFactory> windows;
    return windows;
}

inline void RegisterWindow(const QString& name, WindowFactory factory) {
    WindowCatalogue().insert(name.toLower(), std::move(factory));
}

// The factory of a window name (letter case ignored), or an empty function.
inline WindowFactory FindWindowFactory(const QString& name) {
    return WindowCatalogue().value(name.toLower());
}

} // namespace sylvar::client
