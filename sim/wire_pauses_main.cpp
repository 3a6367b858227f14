// xingye-wire-pauses PORT SECONDS OUTPUT: captures the loopback traffic to the zone port for
// SECONDS (or until SIGTERM or SIGINT) and writes how late the clients' battle pauses ended on
// the wire to OUTPUT, in the simulator's figures format. Needs the right to capture (root, or
// CAP_NET_RAW).

#include "sim/wire_pauses.h"

#include <QFile>
#include <QtEndian>

#include <pcap/pcap.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// How long the kernel fills a block of captured packets before handing it over.
constexpr int kBlockTimeoutMs = 100;

std::atomic<bool> g_stop{false};

void OnSignal(int) {
    g_stop.store(true);
}

struct Capture {
    xy::sim::WirePauses wire;
    int linkHeader = 14;
};

// One captured frame: link header, IPv4 or IPv6, TCP.
void OnPacket(unsigned char* user, const pcap_pkthdr* header, const unsigned char* bytes) {
    auto& capture = *reinterpret_cast<Capture*>(user);
    std::size_t left = header->caplen;
    if (left < static_cast<std::size_t>(capture.linkHeader))
        return;
    const unsigned char* ip = bytes + capture.linkHeader;
    left -= static_cast<std::size_t>(capture.linkHeader);
    std::size_t ipHeader = 0;
    std::size_t ipLength = 0;
    if (left >= 20 && ip[0] >> 4 == 4 && ip[9] == 6) {
        ipHeader = static_cast<std::size_t>(ip[0] & 0x0F) * 4;
        ipLength = qFromBigEndian<quint16>(ip + 2);
    } else if (left >= 40 && ip[0] >> 4 == 6 && ip[6] == 6) {
        ipHeader = 40;
        ipLength = 40 + qFromBigEndian<quint16>(ip + 4);
    } else {
        return;
    }
    if (ipLength > left || ipHeader + 20 > ipLength)
        return;
    const unsigned char* tcp = ip + ipHeader;
    const std::size_t tcpHeader = static_cast<std::size_t>(tcp[12] >> 4) * 4;
    if (tcpHeader < 20 || ipHeader + tcpHeader > ipLength)
        return;
    const std::uint16_t port = qFromBigEndian<quint16>(tcp);
    const auto at = xy::sim::Clock::time_point(std::chrono::duration_cast<xy::sim::Clock::duration>(
        std::chrono::seconds(header->ts.tv_sec) + std::chrono::microseconds(header->ts.tv_usec)));
    const auto* payload = reinterpret_cast<const char*>(tcp + tcpHeader);
    capture.wire.Segment(at, port, qFromBigEndian<quint32>(tcp + 4),
                         std::string_view(payload, ipLength - ipHeader - tcpHeader));
    if (tcp[13] & 0x05) // FIN or RST
        capture.wire.Closed(port);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: xingye-wire-pauses PORT SECONDS OUTPUT\n");
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const int seconds = std::atoi(argv[2]);
    if (port <= 0 || port > 65535 || seconds <= 0) {
        std::fprintf(stderr, "xingye-wire-pauses: PORT and SECONDS must be positive numbers\n");
        return 2;
    }
    char error[PCAP_ERRBUF_SIZE] = {};
    pcap_t* pcap = pcap_create("lo", error);
    if (pcap == nullptr) {
        std::fprintf(stderr, "xingye-wire-pauses: %s\n", error);
        return 1;
    }
    // Headers only are not enough (frames are cut from the payload). The kernel stamps every
    // packet as it copies it into the buffer, so the capture reads them in blocks: handing over
    // each packet at once would wake this process from inside every client's send call, and the
    // clients would pay for being measured.
    pcap_set_snaplen(pcap, 65535);
    pcap_set_buffer_size(pcap, 64 * 1024 * 1024);
    pcap_set_immediate_mode(pcap, 0);
    pcap_set_timeout(pcap, kBlockTimeoutMs);
    pcap_set_tstamp_precision(pcap, PCAP_TSTAMP_PRECISION_MICRO);
    if (pcap_activate(pcap) < 0) {
        std::fprintf(stderr, "xingye-wire-pauses: %s\n", pcap_geterr(pcap));
        pcap_close(pcap);
        return 1;
    }
    Capture capture;
    switch (pcap_datalink(pcap)) {
    case DLT_EN10MB:
        capture.linkHeader = 14;
        break;
    case DLT_NULL:
        capture.linkHeader = 4;
        break;
    case DLT_LINUX_SLL:
        capture.linkHeader = 16;
        break;
    default:
        std::fprintf(stderr, "xingye-wire-pauses: unknown link type on lo\n");
        pcap_close(pcap);
        return 1;
    }
    bpf_program filter{};
    const std::string expression = "tcp dst port " + std::to_string(port);
    if (pcap_compile(pcap, &filter, expression.c_str(), 1, PCAP_NETMASK_UNKNOWN) < 0 ||
        pcap_setfilter(pcap, &filter) < 0) {
        std::fprintf(stderr, "xingye-wire-pauses: %s\n", pcap_geterr(pcap));
        pcap_close(pcap);
        return 1;
    }
    pcap_freecode(&filter);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    pcap_setnonblock(pcap, 1, error);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    const int fd = pcap_get_selectable_fd(pcap);
    // The last block is handed over once its time is up: read on for a few block times after
    // the end.
    const auto readUntil = [&](auto isOver) {
        while (!isOver()) {
            const int taken =
                pcap_dispatch(pcap, -1, &OnPacket, reinterpret_cast<unsigned char*>(&capture));
            if (taken < 0)
                return;
            if (taken == 0 && fd >= 0) {
                // Nothing waiting: sleep until a block comes or a tenth of a second passes.
                fd_set readable;
                FD_ZERO(&readable);
                FD_SET(fd, &readable);
                timeval wait{0, 100000};
                select(fd + 1, &readable, nullptr, nullptr, &wait);
            }
        }
    };
    readUntil([&] { return g_stop.load() || std::chrono::steady_clock::now() >= end; });
    const auto lastBlock =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(3 * kBlockTimeoutMs);
    readUntil([&] { return std::chrono::steady_clock::now() >= lastBlock; });
    pcap_stat stats{};
    const bool counted = pcap_stats(pcap, &stats) == 0;
    pcap_close(pcap);
    QFile out(QString::fromLocal8Bit(argv[3]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(capture.wire.Table()) < 0) {
        std::fprintf(stderr, "xingye-wire-pauses: cannot write %s\n", argv[3]);
        return 1;
    }
    if (counted && stats.ps_drop > 0)
        std::fprintf(stderr, "xingye-wire-pauses: the kernel dropped %u packets\n", stats.ps_drop);
    return 0;
}
