/*
 * Every read or write first seeks the shared file to this stream's own position, then advances
 * that position by the bytes actually moved. So no stream depends on where another one left the
 * file.
 */
#include "KesFileStream.h"

#include "KesFile.h"

int32_t KesFileStream::Read(void* buffer, uint32_t count, uint32_t& countRead, bool) {
    countRead = 0;
    if (count == 0)
        return 1;
    if (!pFile || !pFile->Seek(static_cast<int32_t>(iPosition), KesSeekStart) ||
        !pFile->Read(buffer, count, countRead))
        return 0;
    iPosition += countRead;
    return 1;
}

int32_t KesFileStream::Write(const void* buffer, uint32_t count, uint32_t& countWritten) {
    countWritten = 0;
    if (!pFile || !pFile->Seek(static_cast<int32_t>(iPosition), KesSeekStart) ||
        !pFile->Write(buffer, count, countWritten))
        return 0;
    iPosition += countWritten;
    return 1;
}

int32_t KesFileStream::Seek(int32_t offset, int32_t origin) {
    if (origin == KesSeekStart)
        iPosition = static_cast<uint32_t>(offset);
    else if (origin == KesSeekCurrent)
        iPosition += static_cast<uint32_t>(offset);
    else
        return 0;
    return 1;
}

// A copy of pointer and position: the clone shares the file, which neither stream deletes.
int32_t KesFileStream::Clone(KesFileStream*& out) {
    out = new KesFileStream(*this);
    return 1;
}
