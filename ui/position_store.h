#pragma once

// Where the windows keep their positions between runs: the twelve settings files,
// named by number (1 for 1.ini … 12 for 12.ini). The files themselves are the application's
// (xy::app::SettingsFiles); the windows only see this interface.

namespace xy::ui {

class PositionStore {
public:
    virtual ~PositionStore() = default;
    // The integer that settings file n holds; 0 when it is missing, empty or not a number.
    virtual int Read(int fileNumber) const = 0;
    // Replaces settings file n by the decimal text of value; fails without a word.
    virtual void Write(int fileNumber, int value) = 0;
};

} // namespace xy::ui
