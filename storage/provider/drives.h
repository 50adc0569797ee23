// The sorted list of an adapter's logical drives: which drive is first or last in an
// array, which lies in front of another, and the free space behind an array.
#pragma once

#include "storage/records.h"

#include <cstdint>

namespace corvath {

constexpr uint16_t kNoDrive = 255;
constexpr uint16_t kSpannedKey = 0x8000;

struct DriveNode {
    uint16_t key;        // array number, bit 15 for a member of a spanned array
    uint16_t drive;
    uint8_t state;
    uint8_t members;
    uint32_t start, length;   // member entry 0
    uint8_t level;
};

class LogicalDriveList {
public:
    explicit LogicalDriveList(const storage::AdapterConfig& cfg);

    uint16_t firstOfKey(uint16_t key) const;
    uint16_t lastOfKey(uint16_t key) const;
    uint16_t predecessorOf(uint16_t drive) const;
    uint16_t firstInMigration() const;
    // The first drive whose member count differs from the drive in front of it in the
    // same array; *front receives that drive.
    uint16_t firstChangedMemberCount(uint16_t* front) const;
    // Free blocks behind the last drive of an array; false when the array has no drive.
    bool freeSpace(uint16_t key, uint32_t* blocks) const;

    int size() const { return count_; }
    const DriveNode& operator[](int i) const { return nodes_[i]; }

private:
    int indexOf(uint16_t drive) const;

    const storage::AdapterConfig& cfg_;
    DriveNode nodes_[storage::kMaxLogicalDrives];
    int count_ = 0;
};

// End (member-0 start plus length) of the drive in front of a drive in its array, 0 when
// there is none.
uint32_t endOfPredecessor(const storage::AdapterConfig& cfg, uint16_t drive);

}  // namespace corvath
