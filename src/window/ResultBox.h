#pragma once
// A result box (Dump1, Hex1, Dump2, Hex2): a read-only multi-line text that wraps at
// blanks and scrolls vertically. A non-stop run appends to it for hours, so an append
// costs the same whatever the box already holds: the text is kept once, only its end
// is wrapped again, and only the visible lines are painted. The box keeps at most
// kMaxChars characters: beyond that the oldest lines go, whole lines at a time.
//
// CR LF (or a lone LF or CR) starts a new line.
//
// The user selects with the mouse (drag, Shift+click, double-click for one entry) and the
// keyboard (Shift with the arrows, Home, End, Page Up/Down; Ctrl+A), copies with Ctrl+C or
// the context menu (Copy, Select All), but cannot type into the box. While it has the
// focus the box shows a caret and the focus mark. Appending keeps the selection.
#include <deque>

#include <QAbstractScrollArea>
#include <QString>

class QMenu;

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

    // The selection, in positions of text(); the cursor is the end that moves.
    bool hasSelection() const noexcept { return anchor_ != cursor_; }
    qsizetype selectionStart() const;
    qsizetype selectionLength() const;
    qsizetype cursorPosition() const { return static_cast<qsizetype>(cursor_ - liveStart_); }
    QString selectedText() const;
    void selectAll();
    // Puts the selection on the clipboard, each line break as one line feed.
    void copy() const;
    // The context menu: Copy (while something is selected) and Select All. The caller owns it.
    QMenu* createContextMenu(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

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

    QString slice(qint64 from, qint64 to) const {
        return buf_.mid(static_cast<qsizetype>(from - origin_), static_cast<qsizetype>(to - from));
    }
    qint64 lineEnd(int index) const {
        const Line& l = lines_[static_cast<std::size_t>(index)];
        return l.start + l.length;
    }
    // The line a position lies on (the later one where a wrapped line ends).
    int lineIndexOf(qint64 pos) const;
    // Pixels from the line's left edge to pos on that line.
    int xOf(int index, qint64 pos) const;
    qint64 positionAt(int index, int x) const;
    qint64 positionAt(QPoint viewportPos) const;
    qint64 nextPosition(qint64 pos) const;       // one character on, CR LF as one
    qint64 previousPosition(qint64 pos) const;
    qint64 nextWord(qint64 pos) const;
    qint64 previousWord(qint64 pos) const;
    void moveCursorTo(qint64 pos, bool keepAnchor);
    void ensureCursorVisible();

    QString buf_;
    qint64 origin_ = 0;      // absolute position of buf_[0]
    qint64 liveStart_ = 0;   // absolute position of the first character still kept
    std::deque<Line> lines_;
    qint64 anchor_ = 0;      // absolute positions of the selection's ends
    qint64 cursor_ = 0;
    bool mouseSelecting_ = false;
    int lineHeight_ = 1;
    int ascent_ = 0;
    int asciiAdvance_[128] = {};
};

}  // namespace vantorel::window
