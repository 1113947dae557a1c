#pragma once
// Small text helpers for captions and "|"-separated histories.

#include <QString>

namespace sylvar {

// 1-based position of the n-th occurrence of the separator in the text, or 0
// when the text holds fewer than n of them.
int NthSeparator(QChar separator, const QString& text, int n);

// The caption up to the first "(&": "查看单据(&E)" gives "查看单据".
QString StripAccelerator(const QString& caption);

// The workstation's name as the operating system reports it. Raises
// std::runtime_error with the system's message when the call fails.
QString LocalComputerName();

} // namespace sylvar
