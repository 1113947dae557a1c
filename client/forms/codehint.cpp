/*
 * Keeps a grey label showing the pinyin initials of the source's name field as a suggested code.
 * It recomputes them on every field change or reset of the source. When no initials come out, it
 * shows an example built from the sample name instead.
 */
#include "client/forms/codehint.h"

#include "common/pinyin.h"

#include <QFontMetrics>

#include <algorithm>

namespace sylvar::client {

CodeHint::CodeHint(DataSource* source, const QString& nameField, const QString& sample, QWidget* parent)
    : QLabel(parent), source_(source), nameField_(nameField), sample_(sample) {
    setObjectName(QStringLiteral("labCodeHint"));
    setStyleSheet(QStringLiteral("color: gray;"));
    // A fixed width: the form must not grow and shift while the name is typed.
    const QFontMetrics fm(font());
    // The width is the wider of the sample example and a suggestion of ten wide letters.
    setFixedWidth(std::max(fm.horizontalAdvance(QStringLiteral("如：%1 → %2").arg(sample, PinyinInitials(sample))),
                           fm.horizontalAdvance(QStringLiteral("建议编号：WWWWWWWWWW"))));
    // A change to any field, not only the name field, recomputes the hint.
    connect(source, &DataSource::dataChanged, this, [this](Field*) { Update(); });
    connect(source, &DataSource::reset, this, [this] { Update(); });
    Update();
}

void CodeHint::Update() {
    QString initials;
    ClientDataSet* ds = source_ ? source_->DataSet() : nullptr;
    // Only a positioned row, or a new row being inserted, has a name to read.
    if (ds && ds->Active() && (ds->RecNo() >= 0 || ds->State() == DataSetState::Insert)) {
        if (const Field* f = ds->FindField(nameField_))
            initials = PinyinInitials(f->AsString());
    }
    setText(initials.isEmpty() ? QStringLiteral("如：%1 → %2").arg(sample_, PinyinInitials(sample_))
                               : QStringLiteral("建议编号：%1").arg(initials));
}

} // namespace sylvar::client
