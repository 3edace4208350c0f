/*
 * Cls, Line and Print each append an entry to one list, stamped with the draw style in force at
 * that moment. Setting a style or a position adds no entry and shows only in later ones. lines()
 * and prints() return copies by kind, in drawing order.
 */
#pragma once
// A picture that records what is drawn on it, for tests of the recorder and the runners.
#include <string>
#include <vector>

#include "bus/Picture.h"

namespace vantorel::testsupport {

// RecordingPicture fills this by position, so the field order must match its push_back calls.
struct DrawOp {
    enum class Kind { Cls, Line, Print };
    Kind kind;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;   // Line; Print: x1, y1 = print position
    bus::Colour colour = 0;
    bus::DrawStyle style = bus::DrawStyle::Solid;
    std::string text;                          // Print
};

class RecordingPicture : public bus::Picture {
public:
    double ScaleWidth() const override { return width; }
    double ScaleHeight() const override { return height; }
    void Cls() override {
        // Earlier entries stay in ops; clearing the picture is itself recorded.
        ops.push_back({DrawOp::Kind::Cls, 0, 0, 0, 0, 0, style_, {}});
        x_ = y_ = 0;
    }
    void Line(double x1, double y1, double x2, double y2, bus::Colour colour) override {
        ops.push_back({DrawOp::Kind::Line, x1, y1, x2, y2, colour, style_, {}});
        // The position moves to the line's end, so a Print straight after Line(0, 0, 10, 5) is
        // recorded at 10, 5.
        x_ = x2;
        y_ = y2;
    }
    void setDrawStyle(bus::DrawStyle style) override { style_ = style; }
    bus::DrawStyle drawStyle() const override { return style_; }
    double CurrentX() const override { return x_; }
    double CurrentY() const override { return y_; }
    void setCurrentX(double x) override { x_ = x; }
    void setCurrentY(double y) override { y_ = y; }
    void Print(std::string_view text) override {
        // Recorded before the position moves, so x1, y1 is where the text starts.
        ops.push_back({DrawOp::Kind::Print, x_, y_, 0, 0, bus::kKepForeColour, style_, std::string(text)});
        // Moves to the start of the next row: from 20, 5 to 0, 18.
        x_ = 0;
        y_ += 13;
    }

    std::vector<DrawOp> lines() const {
        std::vector<DrawOp> out;
        for (const auto& op : ops)
            if (op.kind == DrawOp::Kind::Line) out.push_back(op);
        return out;
    }
    std::vector<DrawOp> prints() const {
        std::vector<DrawOp> out;
        for (const auto& op : ops)
            if (op.kind == DrawOp::Kind::Print) out.push_back(op);
        return out;
    }

    // Read afresh by each ScaleWidth or ScaleHeight call, so a test can resize the picture midway.
    double width = 667;
    double height = 47;
    std::vector<DrawOp> ops;

private:
    double x_ = 0, y_ = 0;
    bus::DrawStyle style_ = bus::DrawStyle::Solid;
};

}  // namespace vantorel::testsupport
