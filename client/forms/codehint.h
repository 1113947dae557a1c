#pragma once
// The grey hint beside a code box: the pinyin initials of the name being
// typed, which the user may take as the code.

#include "client/data/dataset.h"

#include <QLabel>
#include <QPointer>

namespace sylvar::client {

class CodeHint : public QLabel {
    Q_OBJECT
public:
    // nameField: the field of the source's row whose initials are suggested;
    // sample: a name shown as an example while none is typed.
    CodeHint(DataSource* source, const QString& nameField, const QString& sample, QWidget* parent = nullptr);
    void Update();

private:
    QPointer<DataSource> source_;
    QString nameField_;
    QString sample_;
};

} // namespace sylvar::client
