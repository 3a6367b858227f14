// What telling news costs the thread that tells it (a loop's worker, the window thread) while
// the push services stall or fail: Post only queues, whatever the services do.

#include "push/push_outbox.h"

#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A port that takes connections (the kernel completes them) and never answers.
class StalledPort {
public:
    StalledPort() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_fd, 64);
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~StalledPort() { ::close(m_fd); }
    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

void BM_PostWhileTheServicesStall(benchmark::State& state) {
    StalledPort stalled;
    std::vector<xy::push::PushChannel> channels;
    for (int i = 0; i < state.range(0); ++i) {
        xy::push::PushChannel channel;
        channel.id = QStringLiteral("hook-%1").arg(i);
        channel.address = QStringLiteral("http://127.0.0.1:%1/hook").arg(stalled.Port());
        channels.push_back(channel);
    }
    xy::push::PushOutbox outbox({});
    outbox.Configure(channels, {});
    std::vector<double> micros;
    int n = 0;
    for (auto _ : state) {
        xy::push::PushMessage message;
        message.event = QStringLiteral("loop-stopped");
        message.reason = QString::number(++n); // no folding: every one is queued
        message.title = QStringLiteral("挂机已停止");
        const auto start = Clock::now();
        outbox.Post(message);
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(micros.begin(), micros.end());
    state.counters["post_p50_us"] = micros[micros.size() / 2];
    state.counters["post_p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.counters["post_max_us"] = micros.back();
}
BENCHMARK(BM_PostWhileTheServicesStall)->Arg(1)->Arg(4)->Iterations(2000);

} // namespace
