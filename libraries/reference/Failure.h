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
};

}  // namespace reflib
