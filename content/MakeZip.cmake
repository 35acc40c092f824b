# Zips the files of the help book: cmake -DOUTPUT=<zip> -DFILES=<a,b,...> -P
# MakeZip.cmake, run in the folder that holds them so the names stay plain.
# A fixed time stamp keeps the archive the same from build to build.
string(REPLACE "," ";" files "${FILES}")
file(REMOVE "${OUTPUT}")
file(ARCHIVE_CREATE OUTPUT "${OUTPUT}" PATHS ${files} FORMAT zip MTIME "2026-01-01")
