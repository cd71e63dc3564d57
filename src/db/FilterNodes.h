#pragma once
// The layout of a compiled filter expression, shared by the compiler (db) and the
// evaluator (store). One little-endian byte buffer, all offsets unsigned 16-bit:
//   0 version (2) | 2 total size | 4 node count (written 65535) | 6 node-area start (10)
//   8 literal-area start | 10.. node area | literal area.
// A node is a 32-bit class, a 32-bit operator and its operands as 16-bit words. Node
// offsets in operands are relative to the node area, literal offsets to the literal area.
// The root node is the first node of the node area.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "db/FieldTypes.h"

namespace scrivello {

using TFilterBuffer = std::vector<std::uint8_t>;

inline constexpr std::uint16_t kFilterVersion = 2;
inline constexpr std::size_t kFilterHeaderSize = 10;
inline constexpr std::size_t kFilterOffVersion = 0;
inline constexpr std::size_t kFilterOffTotalSize = 2;
inline constexpr std::size_t kFilterOffNodeCount = 4;
inline constexpr std::size_t kFilterOffNodeStart = 6;
inline constexpr std::size_t kFilterOffLiteralStart = 8;
inline constexpr std::uint16_t kFilterNodeCountMark = 65535;
inline constexpr std::size_t kFilterNodeHeaderSize = 8;  // class and operator

// Node classes.
enum TNodeClass : std::uint32_t {
    nodeNull = 0,
    nodeUnary = 1,
    nodeBinary = 2,
    nodeCompare = 3,
    nodeField = 4,
    nodeConst = 5,
    nodeTuple = 6,
    nodeContinue = 7,
    nodeUDF = 8,
    nodeReserved = 9,
    nodeFunc = 10,
    nodeListElem = 11,
};

// Operators.
enum TCanOp : std::uint32_t {
    canNOTDEFINED = 0,
    canISBLANK = 1,
    canNOTBLANK = 2,
    canEQ = 3,
    canNE = 4,
    canGT = 5,
    canLT = 6,
    canGE = 7,
    canLE = 8,
    canNOT = 9,
    canAND = 10,
    canOR = 11,
    canFIELD = 13,
    canCONST = 14,
    canMINUS = 15,
    canADD = 16,
    canSUB = 17,
    canMUL = 18,
    canDIV = 19,
    canMOD = 20,
    canREM = 21,
    canLIKE = 30,
    canIN = 31,
    canUPPER = 33,
    canLOWER = 34,
    canFUNC = 35,
    canLISTELEM = 36,
};

// Logical types of constants.
enum TFilterLogType : std::uint16_t {
    fldUNKNOWN = 0,
    fldZSTRING = 1,
    fldINT16 = 2,
    fldINT32 = 3,
    fldUINT16 = 4,
    fldBOOL = 5,
    fldFLOAT = 6,
    fldBCD = 8,
    fldDATE = 9,
    fldTIME = 10,
    fldTIMESTAMP = 11,
    fldBYTES = 12,
    fldVARBYTES = 13,
    fldBLOB = 15,
    fldWIDESTRING = 24,
    fldINT64 = 25,
    fldADT = 26,
    fldARRAY = 27,
    fldGUID = 35,
    fldSQLTIMESTAMP = 36,
    fldFMTBCD = 37,
};

// The logical type of a constant that belongs to a field of the given type.
TFilterLogType FilterLogicalType(TFieldType type);

inline std::uint16_t ReadFilterWord(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

inline std::uint32_t ReadFilterLong(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
           (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

}  // namespace scrivello
