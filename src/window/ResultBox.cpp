/*
 * Keeps a growing read-only text, wraps it into lines itself and paints the visible ones, with
 * selection and copying. Text enters through append or setText, which wrap it, drop the oldest
 * lines beyond a limit and then set the scroll bar. Positions are 64-bit counts that stay valid
 * while old text goes: origin_ is the position of the buffer's first character, liveStart_ that of
 * the first character still kept. Line starts, anchor and cursor are such positions, so compacting
 * the buffer leaves them alone. Painting and mouse hits start from the scroll bar's value, which
 * is in pixels.
 */
#include "window/ResultBox.h"

#include <algorithm>
#include <memory>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "platform/FocusMark.h"

namespace vantorel::window {

namespace {
constexpr int kMargin = 2;   // pixels between the frame and the text
// The kept text is compacted once this much has been dropped from its front, so that
// dropping costs a constant amount per character appended.
constexpr qsizetype kCompactAfter = 256 * 1024;

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }
// What separates entries: blanks and line breaks.
bool IsSpace(QChar c) { return IsBlank(c) || c == u'\r' || c == u'\n'; }

// A menu entry's text with the shortcut the platform shows for it.
QString WithShortcut(const QString& text, QKeySequence::StandardKey key) {
    // The shortcut is only shown after the tab; the key itself is handled in keyPressEvent.
    const QString shortcut = QKeySequence(key).toString(QKeySequence::NativeText);
    return shortcut.isEmpty() ? text : text + u'\t' + shortcut;
}
}  // namespace

ResultBox::ResultBox(QWidget* parent) : QAbstractScrollArea(parent) {
    // An always visible bar keeps the viewport's width, and with it the wrapping, independent of
    // how much text there is.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    // The line height must be known before updateScrollBar uses it.
    measureFont();
    // Even an empty text has one line, of length 0; append relies on lines_.back() being there.
    lines_.push_back({0, 0});
    updateScrollBar(true, 0);
}

// Takes the font's sizes once, with the widths of the 128 ASCII characters in a table, because
// wrapping asks for a width per character. It has to run again after a font change and before the
// next wrapping.
void ResultBox::measureFont() {
    const QFontMetrics fm(font());
    // At least 1, since painting and mouse hits divide by it.
    lineHeight_ = std::max(1, fm.lineSpacing());
    ascent_ = fm.ascent();
    for (int c = 0; c < 128; ++c) asciiAdvance_[c] = fm.horizontalAdvance(QChar(c));
}

int ResultBox::advance(QChar c) const {
    const char16_t u = c.unicode();
    if (u < 128) return asciiAdvance_[u];
    return QFontMetrics(font()).horizontalAdvance(c);
}

// At least one pixel, so a viewport narrower than its margins still gives a usable width.
int ResultBox::wrapWidth() const { return std::max(1, viewport()->width() - 2 * kMargin); }

QString ResultBox::text() const {
    // The buffer may still hold dropped characters in front of liveStart_; they are skipped here.
    return buf_.mid(static_cast<qsizetype>(liveStart_ - origin_));
}

QString ResultBox::lineText(int index) const {
    if (index < 0 || index >= lineCount()) return {};
    const Line& l = lines_[static_cast<std::size_t>(index)];
    return buf_.mid(static_cast<qsizetype>(l.start - origin_), l.length);
}

// Rebuilds the lines from pos to the end of the text. pos must be the start of a line or the start
// of the kept text, otherwise the line before it would overlap the new ones. At least one line is
// left afterwards, and the last is open: a text ending in a line break gets an empty line after
// it.
void ResultBox::wrapFrom(qint64 pos) {
    while (!lines_.empty() && lines_.back().start >= pos) lines_.pop_back();
    const int width = wrapWidth();
    const qint64 stop = end();
    qint64 p = pos;
    for (;;) {
        int w = 0;
        // With a width of 50 and 10 pixels per character, "abc def" sets this to 4 after the
        // blank; "d" still fits at 50, "e" does not, so the line is cut at 4 as "abc " and the
        // next starts at "d".
        qint64 breakAt = -1;   // position after the last blank run: where a line may end
        qint64 i = p;
        bool lineDone = false;
        while (i < stop) {
            const QChar c = at(i);
            if (c == u'\r' || c == u'\n') {
                // The length leaves out the break, so one or two characters lie between this
                // line's end and the next line's start.
                lines_.push_back({p, static_cast<qint32>(i - p)});
                qint64 next = i + 1;
                if (c == u'\r' && next < stop && at(next) == u'\n') ++next;
                p = next;
                lineDone = true;
                break;
            }
            // Every character takes at least a pixel, so that a line of zero-width
            // characters still wraps and the oldest lines can be dropped.
            const int a = std::max(1, advance(c));
            if (IsBlank(c)) {
                // A blank that reaches past the right edge ends its line rather than
                // start the next one.
                w += a;
                ++i;
                breakAt = i;
                if (w > width) {
                    lines_.push_back({p, static_cast<qint32>(i - p)});
                    p = i;
                    lineDone = true;
                    break;
                }
                continue;
            }
            // The test i > p gives a line at least one character, even one wider than the box;
            // without it the loop would not advance.
            if (w + a > width && i > p) {
                // A word too long for a whole line has no blank to break after and is cut at the
                // character that no longer fits.
                const qint64 cut = breakAt > p ? breakAt : i;
                lines_.push_back({p, static_cast<qint32>(cut - p)});
                p = cut;
                lineDone = true;
                break;
            }
            w += a;
            ++i;
        }
        if (!lineDone) {
            // The open last line: the next append continues it.
            lines_.push_back({p, static_cast<qint32>(stop - p)});
            return;
        }
    }
}

// Starts at liveStart_, so lines dropped earlier do not come back when the width or font changes.
void ResultBox::rewrapAll() {
    lines_.clear();
    wrapFrom(liveStart_);
}

// Removes whole lines from the front until the text is within kMaxChars or a single line is left.
// An anchor or cursor in the removed part moves to the new start, which shortens or ends the
// selection.
void ResultBox::dropOldest() {
    int dropped = 0;
    while (end() - liveStart_ > kMaxChars && lines_.size() > 1) {
        lines_.pop_front();
        liveStart_ = lines_.front().start;
        ++dropped;
    }
    anchor_ = std::max(anchor_, liveStart_);
    cursor_ = std::max(cursor_, liveStart_);
    if (liveStart_ - origin_ >= kCompactAfter) {
        // Removing characters and raising origin_ by the same count keeps position minus origin_
        // pointing at the same character.
        buf_.remove(0, static_cast<qsizetype>(liveStart_ - origin_));
        origin_ = liveStart_;
    }
    // Moves the view up by the removed lines, so that the text being read stays in place.
    if (dropped) updateScrollBar(false, dropped);
}

void ResultBox::append(QStringView entry) {
    if (entry.isEmpty()) return;
    QScrollBar* bar = verticalScrollBar();
    // Read before the text grows, because the new range would make a bar at its end look as if it
    // had been scrolled up.
    const bool atEnd = bar->value() >= bar->maximum();
    // The last line is open and may wrap differently with more text. For "A\r" followed by "\nB"
    // the start goes back to 0 instead: the break then spans positions 1 and 2, and "B" starts its
    // line at 3, with no empty line between.
    qint64 from = lines_.back().start;
    // A line feed that follows the carriage return ending the text so far completes that
    // one line break: wrap again from the line the carriage return ended.
    if (entry.front() == u'\n' && lines_.size() > 1 && end() > liveStart_ && at(end() - 1) == u'\r')
        from = lines_[lines_.size() - 2].start;
    buf_.append(entry);
    wrapFrom(from);
    dropOldest();
    updateScrollBar(atEnd, 0);
    viewport()->update();
}

// Replaces everything and restarts the positions at 0, so the old selection is gone; the view goes
// to the top of what is kept.
void ResultBox::setText(const QString& text) {
    buf_ = text;
    origin_ = 0;
    liveStart_ = 0;
    anchor_ = 0;
    cursor_ = 0;
    rewrapAll();
    dropOldest();
    verticalScrollBar()->setValue(0);
    updateScrollBar(false, 0);
    viewport()->update();
}

// Fits the bar to the current lines. followEnd scrolls to the end; otherwise the value moves up by
// linesDropped lines, or stays as far as the new range allows.
void ResultBox::updateScrollBar(bool followEnd, int linesDropped) {
    QScrollBar* bar = verticalScrollBar();
    const int viewH = std::max(0, viewport()->height() - 2 * kMargin);
    const qint64 contentH = static_cast<qint64>(lines_.size()) * lineHeight_;
    // Held to a thousand million, because the bar works in int while the height is counted in 64
    // bits.
    const int maxValue = static_cast<int>(std::clamp<qint64>(contentH - viewH, 0, 1'000'000'000));
    // Taken before setRange, which may itself lower the value. With 3 lines of 14 pixels dropped,
    // 1000 becomes 958.
    const int oldValue = bar->value();
    bar->setPageStep(std::max(1, viewH));
    bar->setSingleStep(lineHeight_);
    bar->setRange(0, maxValue);
    if (followEnd)
        bar->setValue(maxValue);
    else if (linesDropped)
        bar->setValue(std::max(0, oldValue - linesDropped * lineHeight_));
}

void ResultBox::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QPalette::ColorGroup group =
        !isEnabled() ? QPalette::Disabled : hasFocus() ? QPalette::Active : QPalette::Inactive;
    // The text looks the same with and without focus; only the selection's colours follow the
    // focus through group.
    const QColor text = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text);
    painter.setPen(text);
    const qint64 selStart = std::min(anchor_, cursor_);
    const qint64 selEnd = std::max(anchor_, cursor_);
    const int cursorLine = hasFocus() ? lineIndexOf(cursor_) : -1;
    const int offset = verticalScrollBar()->value();
    const int first = offset / lineHeight_;
    const int height = viewport()->height();
    // The first line may be partly scrolled out: at offset 30 with lines of 14 pixels, first is 2
    // and y is 2 + 28 - 30 = 0.
    int y = kMargin + first * lineHeight_ - offset;
    for (int i = first; i < lineCount() && y < height; ++i, y += lineHeight_) {
        const qint64 start = lines_[static_cast<std::size_t>(i)].start;
        const qint64 stop = lineEnd(i);
        const qint64 from = std::max(selStart, start);
        const qint64 to = std::min(selEnd, stop);
        // The selection is clipped to this line; if nothing is left, the line is drawn in one
        // piece.
        if (from >= to) {
            painter.drawText(kMargin, y + ascent_, lineText(i));
        } else {
            // Before, in and after the selection.
            const int xFrom = kMargin + xOf(i, from);
            const int xTo = kMargin + xOf(i, to);
            painter.drawText(kMargin, y + ascent_, slice(start, from));
            painter.fillRect(QRect(xFrom, y, xTo - xFrom, lineHeight_), palette().color(group, QPalette::Highlight));
            painter.setPen(palette().color(group, QPalette::HighlightedText));
            painter.drawText(xFrom, y + ascent_, slice(from, to));
            painter.setPen(text);
            painter.drawText(xTo, y + ascent_, slice(to, stop));
        }
        if (i == cursorLine) {
            const int x = kMargin + xOf(i, cursor_);
            painter.fillRect(QRect(x, y, 1, lineHeight_), text);
        }
    }
    if (hasFocus()) platform::DrawFocusMark(painter, viewport()->rect(), palette());
}

void ResultBox::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    QScrollBar* bar = verticalScrollBar();
    // Asks before the new wrapping changes the number of lines, so a view at the end stays there.
    const bool atEnd = bar->value() >= bar->maximum();
    rewrapAll();
    updateScrollBar(atEnd, 0);
}

void ResultBox::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The widths have to be new before the lines are wrapped with them.
        measureFont();
        rewrapAll();
        updateScrollBar(false, 0);
        viewport()->update();
    }
}

// Repaints from the bar's new value instead of shifting the pixels already drawn.
void ResultBox::scrollContentsBy(int, int) { viewport()->update(); }

// --- selection ----------------------------------------------------------------------------

qsizetype ResultBox::selectionStart() const {
    // Counted from the start of text(), not as an absolute position.
    return static_cast<qsizetype>(std::min(anchor_, cursor_) - liveStart_);
}

qsizetype ResultBox::selectionLength() const {
    return static_cast<qsizetype>(std::max(anchor_, cursor_) - std::min(anchor_, cursor_));
}

QString ResultBox::selectedText() const { return slice(std::min(anchor_, cursor_), std::max(anchor_, cursor_)); }

void ResultBox::selectAll() {
    anchor_ = liveStart_;
    cursor_ = end();
    viewport()->update();
}

void ResultBox::copy() const {
    // Without a selection the clipboard keeps what it holds.
    if (!hasSelection()) return;
    QString text = selectedText();
    // Pairs go first; replacing the lone carriage returns before them would turn each pair into
    // two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    QGuiApplication::clipboard()->setText(text);
}

// The caller owns the menu if it gives no parent. The entries are enabled by the state at this
// moment, so a menu is built for each showing.
QMenu* ResultBox::createContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    QAction* copyAction = menu->addAction(WithShortcut(tr("&Copy"), QKeySequence::Copy), this, [this] { copy(); });
    copyAction->setEnabled(hasSelection());
    QAction* all = menu->addAction(WithShortcut(tr("Select All"), QKeySequence::SelectAll), this, [this] { selectAll(); });
    all->setEnabled(length() > 0);
    return menu;
}

int ResultBox::lineIndexOf(qint64 pos) const {
    auto it = std::upper_bound(lines_.begin(), lines_.end(), pos,
                               [](qint64 p, const Line& line) { return p < line.start; });
    return std::max(0, static_cast<int>(it - lines_.begin()) - 1);
}

// Adds up the widths in front of pos, stopping at the line's end, so a position inside a line
// break gives the right edge of the text.
int ResultBox::xOf(int index, qint64 pos) const {
    const qint64 stop = std::min(pos, lineEnd(index));
    int x = 0;
    for (qint64 p = lines_[static_cast<std::size_t>(index)].start; p < stop; ++p) x += advance(at(p));
    return x;
}

qint64 ResultBox::positionAt(int index, int x) const {
    const qint64 stop = lineEnd(index);
    int left = 0;
    for (qint64 p = lines_[static_cast<std::size_t>(index)].start; p < stop; ++p) {
        const int a = advance(at(p));
        // Half the width rounded up: for 7 pixels, x from 0 to 3 gives the position before the
        // character and 4 to 6 the one after it.
        if (x < left + a / 2 + a % 2) return p;   // nearer the character's left edge
        left += a;
    }
    return stop;
}

qint64 ResultBox::positionAt(QPoint viewportPos) const {
    const int y = viewportPos.y() - kMargin + verticalScrollBar()->value();
    // Points above the text count as the first line, points below it as the last.
    const int index = y < 0 ? 0 : std::min(lineCount() - 1, y / lineHeight_);
    return positionAt(index, viewportPos.x() - kMargin);
}

// A carriage return with its line feed is one step, so the cursor does not stop between them;
// previousPosition does the same backwards.
qint64 ResultBox::nextPosition(qint64 pos) const {
    if (pos >= end()) return end();
    if (at(pos) == u'\r' && pos + 1 < end() && at(pos + 1) == u'\n') return pos + 2;
    return pos + 1;
}

qint64 ResultBox::previousPosition(qint64 pos) const {
    if (pos <= liveStart_) return liveStart_;
    if (at(pos - 1) == u'\n' && pos - 2 >= liveStart_ && at(pos - 2) == u'\r') return pos - 2;
    return pos - 1;
}

// Goes past the rest of the entry and the space after it: in "12 34", from 0 to 3.
qint64 ResultBox::nextWord(qint64 pos) const {
    while (pos < end() && !IsSpace(at(pos))) ++pos;
    while (pos < end() && IsSpace(at(pos))) ++pos;
    return pos;
}

// Skips space first and then the entry, ending at its start: in "12 34", from 5 to 3, and from 3
// to 0.
qint64 ResultBox::previousWord(qint64 pos) const {
    while (pos > liveStart_ && IsSpace(at(pos - 1))) --pos;
    while (pos > liveStart_ && !IsSpace(at(pos - 1))) --pos;
    return pos;
}

// With keepAnchor the selection stretches to the new position, without it the selection ends
// there. It does not scroll; keyPressEvent calls ensureCursorVisible afterwards.
void ResultBox::moveCursorTo(qint64 pos, bool keepAnchor) {
    cursor_ = std::clamp(pos, liveStart_, end());
    if (!keepAnchor) anchor_ = cursor_;
    viewport()->update();
}

void ResultBox::ensureCursorVisible() {
    QScrollBar* bar = verticalScrollBar();
    const int top = lineIndexOf(cursor_) * lineHeight_;
    const int viewH = std::max(lineHeight_, viewport()->height() - 2 * kMargin);
    if (top < bar->value())
        bar->setValue(top);
    else if (top + lineHeight_ > bar->value() + viewH)
        bar->setValue(top + lineHeight_ - viewH);
}

void ResultBox::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    enum class Move { None, Char, Word, Row, Page, RowEdge, TextEdge };
    struct Binding {
        QKeySequence::StandardKey move, select;
        Move kind;
        bool forward;
    };
    // The first entry that matches decides, and its select key makes the move extend the
    // selection.
    static constexpr Binding kBindings[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, Move::Char, true},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, Move::Char, false},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, Move::Word, true},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, Move::Word, false},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, Move::Row, true},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, Move::Row, false},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, Move::Page, true},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, Move::Page, false},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, Move::RowEdge, true},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, Move::RowEdge, false},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, Move::TextEdge, true},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, Move::TextEdge, false},
    };
    Move kind = Move::None;
    bool forward = true;
    bool extend = false;
    for (const Binding& b : kBindings) {
        if (event->matches(b.move) || event->matches(b.select)) {
            kind = b.kind;
            forward = b.forward;
            extend = event->matches(b.select);
            break;
        }
    }
    if (kind == Move::None) {
        // Read-only: typing, pasting and deleting change nothing. Other keys (Escape, the
        // window's shortcuts) go on to the window.
        if (!event->text().isEmpty() || event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
            event->matches(QKeySequence::Delete) || event->key() == Qt::Key_Backspace)
            event->accept();
        else
            event->ignore();
        return;
    }
    const int line = lineIndexOf(cursor_);
    // The lines that fit whole, at least one, so a page key still moves in a very low box.
    const int pageLines = std::max(1, (viewport()->height() - 2 * kMargin) / lineHeight_);
    qint64 to = cursor_;
    switch (kind) {
    case Move::Char:
        // Without Shift an arrow ends the selection at its own side.
        if (hasSelection() && !extend)
            to = forward ? std::max(anchor_, cursor_) : std::min(anchor_, cursor_);
        else
            to = forward ? nextPosition(cursor_) : previousPosition(cursor_);
        break;
    case Move::Word: to = forward ? nextWord(cursor_) : previousWord(cursor_); break;
    case Move::Row:
    case Move::Page: {
        const int step = kind == Move::Row ? 1 : pageLines;
        const int target = std::clamp(line + (forward ? step : -step), 0, lineCount() - 1);
        // Keeps the horizontal place in pixels, not in characters. It is taken anew from the
        // cursor for each move, so passing through a shorter line pulls it in.
        if (target != line) to = positionAt(target, xOf(line, cursor_));
        break;
    }
    case Move::RowEdge: to = forward ? lineEnd(line) : lines_[static_cast<std::size_t>(line)].start; break;
    case Move::TextEdge: to = forward ? end() : liveStart_; break;
    case Move::None: break;
    }
    moveCursorTo(to, extend);
    ensureCursorVisible();
}

void ResultBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // Shift keeps the anchor and extends the selection to the click.
    moveCursorTo(positionAt(event->position().toPoint()), (event->modifiers() & Qt::ShiftModifier) != 0);
    mouseSelecting_ = true;
}

void ResultBox::mouseMoveEvent(QMouseEvent* event) {
    if (!mouseSelecting_ || !(event->buttons() & Qt::LeftButton)) return;
    QPoint p = event->position().toPoint();
    // Dragging past the top or bottom edge scrolls a line at a time.
    QScrollBar* bar = verticalScrollBar();
    if (p.y() < 0)
        bar->setValue(bar->value() - lineHeight_);
    else if (p.y() >= viewport()->height())
        bar->setValue(bar->value() + lineHeight_);
    // Brought back inside the viewport, so the selection ends on a line that is visible after the
    // scrolling.
    p.setY(std::clamp(p.y(), 0, std::max(0, viewport()->height() - 1)));
    moveCursorTo(positionAt(p), true);
}

void ResultBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) mouseSelecting_ = false;
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void ResultBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The entry under the mouse: the characters between the blanks around it.
    const qint64 pos = positionAt(event->position().toPoint());
    qint64 from = pos;
    qint64 to = pos;
    while (from > liveStart_ && !IsSpace(at(from - 1))) --from;
    while (to < end() && !IsSpace(at(to))) ++to;
    // The anchor is set directly and moveCursorTo then keeps it. Between two blanks both ends stay
    // at pos and nothing is selected.
    anchor_ = from;
    moveCursorTo(to, true);
    // Moving the mouse before the button is released must not change the selected entry.
    mouseSelecting_ = false;
}

void ResultBox::contextMenuEvent(QContextMenuEvent* event) {
    // Deleted when exec returns, once the menu has closed.
    const std::unique_ptr<QMenu> menu(createContextMenu(this));
    menu->exec(event->globalPos());
}

void ResultBox::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void ResultBox::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    // The release may go elsewhere once the focus is lost, so the drag ends here.
    mouseSelecting_ = false;
    viewport()->update();
}

}  // namespace vantorel::window
