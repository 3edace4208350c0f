#pragma once
// A result box (Dump1, Hex1, Dump2, Hex2): a read-only multi-line text that wraps at
// blanks and scrolls vertically. A non-stop run appends to it for hours, so an append
// costs the same whatever the box already holds: the text is kept once, only its end
// is wrapped again, and only the visible lines are painted. The box keeps at most
// kMaxChars characters: beyond that the oldest lines go, whole lines at a time.
//
// CR LF (or a lone LF or CR) starts a new line.
#include <deque>

#include <QAbstractScrollArea>
#include <QString>

namespace vantorel::window {

class ResultBox : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxChars = 1'000'000;

    explicit ResultBox(QWidget* parent = nullptr);

    // Appends at the end, no line break added.
    void append(QStringView entry);
    void setText(const QString& text);
    QString text() const;
    void clear() { setText(QString()); }
    qsizetype length() const { return static_cast<qsizetype>(end() - liveStart_); }

    // The wrapped lines as shown (for tests and the benchmark).
    int lineCount() const { return static_cast<int>(lines_.size()); }
    QString lineText(int index) const;
    // Characters dropped from the front so far to keep the bound.
    qint64 droppedChars() const noexcept { return liveStart_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Line {
        qint64 start;    // absolute position of the first character
        qint32 length;   // characters shown (without the line break)
    };

    qint64 end() const { return origin_ + buf_.size(); }
    QChar at(qint64 pos) const { return buf_.at(static_cast<qsizetype>(pos - origin_)); }
    int advance(QChar c) const;
    int wrapWidth() const;
    void measureFont();
    // Wraps from pos, a line start, to the end; replaces every line from pos on.
    void wrapFrom(qint64 pos);
    void rewrapAll();
    void dropOldest();
    void updateScrollBar(bool followEnd, int linesDropped);

    QString buf_;
    qint64 origin_ = 0;      // absolute position of buf_[0]
    qint64 liveStart_ = 0;   // absolute position of the first character still kept
    std::deque<Line> lines_;
    int lineHeight_ = 1;
    int ascent_ = 0;
    int asciiAdvance_[128] = {};
};

}  // namespace vantorel::window
