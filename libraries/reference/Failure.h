// What went wrong, in the terms the failure texts are written in.
#pragma once

namespace reflib {

enum class Failure {
    System,               // a system call failed; the error code says why
    EmptyPath,            // no path was given
    NotFound,             // the file does not exist
    IsFolder,             // the path names a folder
    AlreadyEncrypted,     // encrypting a file that carries our header
    NotEncrypted,         // decrypting a file without our header
    OtherArea,            // the file belongs to another area
    Damaged,              // the header or a chunk does not authenticate
    Truncated,            // the file ends before its final chunk
    NoArea,               // the area has not been created
    AreaDamaged,          // the area's metadata is unreadable or forged
    AreaNotEmpty,         // the area folder holds files it did not make
    FilesStillEncrypted,  // deleting the area would lose their key
    JunctionUnsupported,  // the file system refuses junctions
    LinkOccupied,         // the link path is taken by something else
    AreaBusy,             // another call held the area's lock past the wait
    AreaRolledBack,       // the metadata is older than the latest one written
    AreaMissing,          // no metadata, but traces of an area that existed here
    InUse,                // another program holds the file open
    Device,               // the path names a device, not a file
    DiskFull,             // no room for the rewritten file
    HardLinked,           // the file has several names; rewriting one would leave the others plain
    FileBusy,             // another encrypt or decrypt of the same file held it past the wait
    CallsRunning,         // deleting the area while an encrypt or decrypt runs
    RecordDamaged,        // the generation record outside the area has the wrong size or type
    AreaFile,             // the file is one of the area's own
    // Outcomes that are not failures of the call's own work, reported all the same:
    KeyCopyRepaired,  // the area is sound and its damaged or missing key copy was written again
    IndexNotUpdated,  // the file was decrypted, but unlisting it from the index failed
};

}  // namespace reflib
