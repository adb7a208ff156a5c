#pragma once

// The form-wide mouse pointer: 11 shows the hourglass, 0 the normal arrow. Setting 11 twice pushes one
// override cursor only, so a single 0 always brings the normal pointer back.
class BusyPointer {
public:
    static constexpr int Default = 0;
    static constexpr int Hourglass = 11;

    BusyPointer() = default;
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

    void set(int pointer);
    int value() const { return m_pointer; }

private:
    int m_pointer = Default;
};
