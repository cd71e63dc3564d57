/*
 * Maps a field's data type to the logical type that tags its constants in a compiled filter
 * buffer. Some field types share one logical type: fixed and variable strings, integer and
 * auto-increment, and float and currency. Any type not listed becomes fldBLOB when IsBlobType
 * holds for it, and fldUNKNOWN otherwise.
 */
#include "db/FilterNodes.h"

namespace scrivello {

TFilterLogType FilterLogicalType(TFieldType type) {
    switch (type) {
        case ftString:
        case ftFixedChar:
            return fldZSTRING;
        case ftSmallint:
            return fldINT16;
        case ftInteger:
        case ftAutoInc:
            return fldINT32;
        case ftWord:
            return fldUINT16;
        case ftBoolean:
            return fldBOOL;
        case ftFloat:
        case ftCurrency:
            return fldFLOAT;
        case ftBCD:
            return fldBCD;
        case ftDate:
            return fldDATE;
        case ftTime:
            return fldTIME;
        case ftDateTime:
            return fldTIMESTAMP;
        case ftBytes:
            return fldBYTES;
        case ftVarBytes:
            return fldVARBYTES;
        case ftWideString:
            return fldWIDESTRING;
        case ftLargeint:
            return fldINT64;
        case ftADT:
            return fldADT;
        case ftArray:
            return fldARRAY;
        case ftGuid:
            return fldGUID;
        case ftTimeStamp:
            return fldSQLTIMESTAMP;
        case ftFMTBcd:
            return fldFMTBCD;
        default:
            return IsBlobType(type) ? fldBLOB : fldUNKNOWN;
    }
}

}  // namespace scrivello
