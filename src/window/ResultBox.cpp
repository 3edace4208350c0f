#include "window/ResultBox.h"

#include <algorithm>

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>

namespace vantorel::window {

namespace {
constexpr int kMargin = 2;   // pixels between the frame and the text
// The kept text is compacted once this much has been dropped from its front, so that
// dropping costs a constant amount per character appended.
constexpr qsizetype kCompactAfter = 256 * 1024;

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }
}  // namespace

ResultBox::ResultBox(QWidget* parent) : QAbstractScrollArea(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    measureFont();
    lines_.push_back({0, 0});
    updateScrollBar(true, 0);
}

void ResultBox::measureFont() {
    const QFontMetrics fm(font());
    lineHeight_ = std::max(1, fm.lineSpacing());
    ascent_ = fm.ascent();
    for (int c = 0; c < 128; ++c) asciiAdvance_[c] = fm.horizontalAdvance(QChar(c));
}

int ResultBox::advance(QChar c) const {
    const char16_t u = c.unicode();
    if (u < 128) return asciiAdvance_[u];
    return QFontMetrics(font()).horizontalAdvance(c);
}

int ResultBox::wrapWidth() const { return std::max(1, viewport()->width() - 2 * kMargin); }

QString ResultBox::text() const {
    return buf_.mid(static_cast<qsizetype>(liveStart_ - origin_));
}

QString ResultBox::lineText(int index) const {
    if (index < 0 || index >= lineCount()) return {};
    const Line& l = lines_[static_cast<std::size_t>(index)];
    return buf_.mid(static_cast<qsizetype>(l.start - origin_), l.length);
}

void ResultBox::wrapFrom(qint64 pos) {
    while (!lines_.empty() && lines_.back().start >= pos) lines_.pop_back();
    const int width = wrapWidth();
    const qint64 stop = end();
    qint64 p = pos;
    for (;;) {
        int w = 0;
        qint64 breakAt = -1;   // position after the last blank run: where a line may end
        qint64 i = p;
        bool lineDone = false;
        while (i < stop) {
            const QChar c = at(i);
            if (c == u'\r' || c == u'\n') {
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
            if (w + a > width && i > p) {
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

void ResultBox::rewrapAll() {
    lines_.clear();
    wrapFrom(liveStart_);
}

void ResultBox::dropOldest() {
    int dropped = 0;
    while (end() - liveStart_ > kMaxChars && lines_.size() > 1) {
        lines_.pop_front();
        liveStart_ = lines_.front().start;
        ++dropped;
    }
    if (liveStart_ - origin_ >= kCompactAfter) {
        buf_.remove(0, static_cast<qsizetype>(liveStart_ - origin_));
        origin_ = liveStart_;
    }
    if (dropped) updateScrollBar(false, dropped);
}

void ResultBox::append(QStringView entry) {
    if (entry.isEmpty()) return;
    QScrollBar* bar = verticalScrollBar();
    const bool atEnd = bar->value() >= bar->maximum();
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

void ResultBox::setText(const QString& text) {
    buf_ = text;
    origin_ = 0;
    liveStart_ = 0;
    rewrapAll();
    dropOldest();
    verticalScrollBar()->setValue(0);
    updateScrollBar(false, 0);
    viewport()->update();
}

void ResultBox::updateScrollBar(bool followEnd, int linesDropped) {
    QScrollBar* bar = verticalScrollBar();
    const int viewH = std::max(0, viewport()->height() - 2 * kMargin);
    const qint64 contentH = static_cast<qint64>(lines_.size()) * lineHeight_;
    const int maxValue = static_cast<int>(std::clamp<qint64>(contentH - viewH, 0, 1'000'000'000));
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
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    const int offset = verticalScrollBar()->value();
    const int first = offset / lineHeight_;
    const int height = viewport()->height();
    int y = kMargin + first * lineHeight_ - offset;
    for (int i = first; i < lineCount() && y < height; ++i, y += lineHeight_)
        painter.drawText(kMargin, y + ascent_, lineText(i));
}

void ResultBox::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    QScrollBar* bar = verticalScrollBar();
    const bool atEnd = bar->value() >= bar->maximum();
    rewrapAll();
    updateScrollBar(atEnd, 0);
}

void ResultBox::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        measureFont();
        rewrapAll();
        updateScrollBar(false, 0);
        viewport()->update();
    }
}

void ResultBox::scrollContentsBy(int, int) { viewport()->update(); }

}  // namespace vantorel::window
