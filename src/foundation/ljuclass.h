// The counter that numbers new lines of a grid.
#pragma once

class TSequence {
public:
    explicit TSequence(int inicio = 0) : value_(inicio) {}
    // The counter plus 1, which it then holds.
    int Next() { return ++value_; }
    // After loading existing lines: the highest number present.
    void SetValue(int valor) { value_ = valor; }
    int Value() const { return value_; }

private:
    int value_;
};
