#pragma once
// The user interface font of both programs. The simplified-Chinese face is
// named explicitly: left to fallback, Qt may pick the Japanese forms of the
// shared CJK glyphs.

class QGuiApplication;

namespace sylvar {

void useChineseFont(QGuiApplication& app);

} // namespace sylvar
