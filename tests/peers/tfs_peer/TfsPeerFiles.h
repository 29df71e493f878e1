// tfs_peer's file service: the named calls "QIMDFS.*" on files under a
// scratch root, written from the wire tables of the file service alone.
//
//   "QIMDFS.Delete"      259 bytes: 3505, path (256), only-cache byte;
//                        answer 1 byte: 0 deleted, 1 no such file
//   "QIMDFS.DownLoad"    290 bytes: 3502, path, 32 zero bytes; answer: a
//                        43-byte header (result, digest as 32 upper-case hex
//                        digits, size u64, block count u16), then one packet
//                        per block (index u32, length u32, data), the last
//                        with fragment number 100
//   "QIMDFS.DownLoadEX"  298 bytes: 3506, path, digest (32), next block u32,
//                        block count u32; answer: a 47-byte header (the same
//                        and block size u16, 2 zero bytes), then the blocks
//                        from the next one asked for
//   "QIMDFS.UpLoadHead"  337 bytes: 3503, cover byte, path, digest, size u64,
//                        block count u32, flag u16, 32 zero bytes; answer 397
//                        bytes: result, upload id u64, block size u32, the
//                        stored path (256 bytes); result 1 when the file
//                        exists and cover is off
//   "QIMDFS.UpLoadBody"  18 + n bytes: 3504, upload id u64, index u32, n u32,
//                        data; answer 1 byte: 0 kept, 1 refused, 3 no upload
//   "QIMDFS.UpLoadOver"  8 bytes: upload id; the blocks joined by index must
//                        give the announced size and digest: answer 1 byte,
//                        0 stored, 1 refused
//
// Remote paths use '|' between folders; "..", "." and empty names are
// refused. A missing file answers with result 1 in the download header.
//
// Faults (--file-fault=a,b=N,..., or the call "file-fault" whose body is
// such a list, which replaces the faults for the calls that follow):
//   delete2        delete answers of 2 bytes
//   drop-after=N   the first download closes the connection after N blocks
//   fail-blocks=K  the first K block answers refuse the block
//   block-answers=P  the next block answers by the pattern P: '1' refuses,
//                  '0' keeps (then all keep)
//   head8, head12  head answers of 8 or 12 bytes
//   head-bs0       head answers with block size 0
//   head-id0       head answers with upload id 0
//   head-refuse    head answers with result 4
//   dlex-bs0       resumable headers with block size 0
//   digest-wrong   headers with a digest one digit off
//   digest-lower   headers with the digest in lower case
//   header-short   download headers of 40 bytes
//   header-size0   download headers with size 0
//   header-result  download headers with result 5
//   block-index    the first block packet carries the index + 1
//   block-long     block packets whose length says 8 bytes more than they hold
//   block-beyond   one more block packet after the announced ones
//   early-end      the last fragment number on the block before the last
//   empty-packet   an empty packet after the header
//   commit-refuse  commits answer 1
//   hold-blocks=N  block answers are held until N of them wait or the
//                  upload's last bytes came (a client that waits for each
//                  answer before it sends again gets none)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tfspeer {

constexpr const char* kFileFaultCall = "file-fault";

struct FileReply {
    struct Packet {
        std::string body;
        uint8_t nFragment;
    };
    std::vector<Packet> packets;
    bool bDrop = false;   // close the connection after the packets
    bool bWhole = false;  // a block answer: the upload has all its bytes
    bool bError = false;
    std::string errorText;  // of an error answer, when bError
};

// Configures the service: its root (ends in '/'), the block size of
// downloads and of the head answer, the faults, and a folder (ends in '/';
// empty: none) that receives every answer body as "<call>-<n>" (seeds of the
// answer readers' fuzz target). False for an unknown fault.
bool ConfigureFiles(const std::string& root, uint32_t nBlock, const std::string& faults,
                    const std::string& record);
bool IsFileCall(const std::string& name);
// The hold-blocks fault's count; 0 when block answers go out at once.
int HeldBlockAnswers();
// Any thread.
FileReply FileCall(const std::string& name, const std::string& body);

// The plain transfer of the benchmarks' reference on a connection of its
// own: the same files, the same reads and digests as the file service, the
// bytes in one stream with no framing, cipher or blocks.
//   'G', u16 n, remote path (n)  ->  result u8, digest (32), size u64, bytes
//   'P', u16 n, remote path (n), digest (32), size u64, bytes  ->  result u8
// Result 0 done, 1 refused (no such file, a digest or size that does not
// match). Serves requests until the connection ends.
void ServeRaw(int fd);

}  // namespace tfspeer
