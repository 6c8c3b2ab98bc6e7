#include "RecordStream.h"

#include "IOManager.h"

namespace {
// Whether the zero header at the stream's position begins a run of kZeroRunBytes zero bytes. No
// recorded record has id 0, so a zero header is never one a capture wrote; a run of them a page long
// is a hole in a sparse file or zeros written over the trace. Walked as empty records of an unknown
// id, a run of gigabytes would take hours, six bytes a step.
bool ZeroRunFollows(IOManager& io, uint64_t offset, uint64_t fileSize)
{
    if (fileSize - offset < CRecordStream::kZeroRunBytes)
        return false;
    unsigned char run[CRecordStream::kZeroRunBytes - CRecordStream::kHeaderBytes];
    if (!io.Read(run, sizeof run))
        return false;
    for (unsigned char b : run)
        if (b != 0)
            return false;
    return true;
}
} // namespace

ERecordStep CRecordStream::NextRaw(SRecordHeader& record)
{
    IOManager& io = IOManager::Instance();
    const uint64_t fileSize = io.GetSize();
    if (m_offset >= fileSize)
        return kRecordsEnd;
    io.Seek(static_cast<int64_t>(m_offset), 0);
    unsigned char h[kHeaderBytes];
    if (!io.Read(h, kHeaderBytes)) {
        m_message.Format("record header at offset %llu runs past the end of the file (%llu bytes)",
                         static_cast<unsigned long long>(m_offset),
                         static_cast<unsigned long long>(fileSize));
        return kRecordsTruncated;
    }
    record.offset = m_offset;
    record.size = uint32_t(h[0]) | uint32_t(h[1]) << 8 | uint32_t(h[2]) << 16 | uint32_t(h[3]) << 24;
    record.id = static_cast<uint16_t>(h[4] | h[5] << 8);
    if (record.size == 0 && record.id == 0 && ZeroRunFollows(io, m_offset, fileSize)) {
        m_message.Format("%u zero bytes at offset %llu where a record should begin: the file holds no "
                         "records from there (a hole, or zeros written over the trace)",
                         kZeroRunBytes, static_cast<unsigned long long>(m_offset));
        return kRecordsMalformed;
    }
    const uint64_t end = m_offset + kHeaderBytes + record.size;
    if (end > fileSize) {
        m_message.Format("record %u at offset %llu declares %u payload bytes and would end at %llu, "
                         "beyond the end of the file (%llu bytes)",
                         record.id, static_cast<unsigned long long>(m_offset), record.size,
                         static_cast<unsigned long long>(end), static_cast<unsigned long long>(fileSize));
        return kRecordsTruncated;
    }
    // Both walks must agree on where the next record starts, so the fixed-size records are held
    // to their size rather than read "directly behind" a size that says otherwise.
    if ((record.id == kId64Bit && record.size != 8) || (IsSectionMarker(record.id) && record.size != 0)) {
        m_message.Format("%s record %u at offset %llu has %u payload bytes, not %u",
                         record.id == kId64Bit ? "64-bit" : "section marker", record.id,
                         static_cast<unsigned long long>(m_offset), record.size,
                         record.id == kId64Bit ? 8u : 0u);
        return kRecordsMalformed;
    }
    m_offset = end;
    return kRecordRead;
}

ERecordStep CRecordStream::Next(SRecordHeader& record)
{
    ERecordStep step = NextRaw(record);
    if (step != kRecordRead)
        return step;
    if (record.id == kId64Bit) {
        step = NextRaw(record);
        if (step != kRecordRead)
            return step;
    }
    for (int markers = 0; markers < 2 && IsSectionMarker(record.id); ++markers) {
        m_section = !m_section;
        step = NextRaw(record);
        if (step != kRecordRead)
            return step;
    }
    return kRecordRead;
}
