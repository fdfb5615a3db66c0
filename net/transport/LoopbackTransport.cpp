/*
 * Imitates a network in memory. The hub owns the links, a link has two sides, and an endpoint maps
 * its peer ids to its side of a link. Sending puts an event in the other endpoint's inbox, and
 * that endpoint's next Service hands it to the handler. A cut link stays until both sides have
 * timed out or let go, measured on the clock that Advance moves. Endpoints hold plain pointers to
 * links, so an endpoint must drop its entry before its side is cleared and the link collected.
 */
#include "net/transport/LoopbackTransport.h"

#include <algorithm>

namespace kemudi::net {

LoopbackHub::LoopbackHub() = default;

LoopbackHub::~LoopbackHub() {
    // Endpoints normally die first; any left simply forget the hub.
    for (auto& [name, ep] : endpoints_) {
        ep->hub_ = nullptr;
        // The links die with the hub, so the entries pointing to them must go too; Connect and
        // Send then refuse.
        ep->ends_.clear();
    }
}

std::unique_ptr<LoopbackTransport> LoopbackHub::CreateEndpoint(const std::string& address) {
    std::string name = address;
    // The counter is shared by the whole hub: a second "a" becomes "a#1", and an unnamed endpoint
    // after it "#2".
    if (name.empty() || endpoints_.count(name)) name += "#" + std::to_string(++unnamed_);
    auto ep = std::unique_ptr<LoopbackTransport>(new LoopbackTransport(*this, name));
    // The hub keeps only a plain pointer; the caller owns the endpoint, whose destructor takes it
    // out again.
    endpoints_[name] = ep.get();
    return ep;
}

void LoopbackHub::Unregister(LoopbackTransport* endpoint) {
    auto it = endpoints_.find(endpoint->address_);
    if (it != endpoints_.end() && it->second == endpoint) endpoints_.erase(it);
}

// Timeouts that fall due are only queued here; handlers hear of them at their endpoint's next
// Service.
void LoopbackHub::Advance(double seconds) {
    now_ += seconds;
    CheckTimeouts();
}

void LoopbackHub::Sever(LoopbackTransport& endpoint) {
    for (auto& [id, end] : endpoint.ends_) {
        // A link already cut keeps its first time, so cutting it again does not put off the
        // timeout.
        if (!end.link->cut) {
            end.link->cut = true;
            end.link->cutAt = now_;
        }
    }
}

LoopbackHub::Link* LoopbackHub::NewLink() {
    links_.push_back(std::make_unique<Link>());
    return links_.back().get();
}

// Each side has its own timeout: on a link cut at 5, a side with 10 seconds is reported once the
// clock reaches 15, and one with 20 at 25.
void LoopbackHub::CheckTimeouts() {
    for (auto& link : links_) {
        if (!link->cut) continue;
        for (auto& side : link->side) {
            if (!side.endpoint || side.reported || now_ - link->cutAt < side.timeout) continue;
            side.reported = true;
            LoopbackTransport* ep = side.endpoint;
            ep->ends_.erase(side.id);
            ep->Push(
                {LoopbackTransport::Event::Disconnected, side.id, Channel::Reliable, {}, 0, true});
            side.endpoint = nullptr;
        }
    }
    // Collected after the loop, since erasing links inside it would invalidate the iteration.
    Collect();
}

void LoopbackHub::Collect() {
    std::erase_if(links_, [](const std::unique_ptr<Link>& l) {
        return !l->side[0].endpoint && !l->side[1].endpoint;
    });
}

LoopbackTransport::LoopbackTransport(LoopbackHub& hub, std::string address)
    : hub_(&hub), address_(std::move(address)) {}

// Peers are not told of the end: Drop cuts the links, and the other sides time out.
LoopbackTransport::~LoopbackTransport() {
    if (!hub_) return;
    // Drop erases from ends_, so the ids are copied before the loop.
    std::vector<PeerId> ids;
    for (auto& [id, end] : ends_) ids.push_back(id);
    for (PeerId id : ids) Drop(id);
    hub_->Unregister(this);
    hub_->Collect();
}

// The timeout is copied, so a later SetDefaultTimeout affects new links only. Ids are counted per
// endpoint, so the two ends may know a link by different numbers.
PeerId LoopbackTransport::Attach(LoopbackHub::Link* link, int side) {
    const PeerId id = nextId_++;
    link->side[side].endpoint = this;
    link->side[side].id = id;
    link->side[side].timeout = defaultTimeout_;
    ends_[id] = End{link, side};
    return id;
}

PeerId LoopbackTransport::Connect(const std::string& host, std::uint16_t) {
    if (!hub_) return kNoPeer;
    auto it = hub_->endpoints_.find(host);
    // An unknown name, or the endpoint's own, still yields an id; the failure arrives at the next
    // Service as a timeout, without waiting on the clock.
    if (it == hub_->endpoints_.end() || it->second == this) {
        const PeerId id = nextId_++;
        Push({Event::Disconnected, id, Channel::Reliable, {}, 0, true});
        return id;
    }
    LoopbackTransport* other = it->second;
    auto* link = hub_->NewLink();
    link->flags = connectFlags_;
    const PeerId mine = Attach(link, 0);
    const PeerId theirs = other->Attach(link, 1);
    // Both Connected events are queued before Connect returns, so data sent right away is
    // delivered after them.
    other->Push({Event::Connected, theirs, Channel::Reliable, {}});
    Push({Event::Connected, mine, Channel::Reliable, {}});
    return mine;
}

bool LoopbackTransport::Send(PeerId peer, Channel channel, std::span<const std::uint8_t> data) {
    auto it = ends_.find(peer);
    if (it == ends_.end() || !hub_) return false;
    auto* link = it->second.link;
    auto& other = link->side[1 - it->second.side];
    // Counts packets that are then lost as well.
    ++hub_->packets_;
    if (link->cut || !other.endpoint) return true;  // lost on the way, as UDP would
    if (hub_->dropStreams_ && channel == Channel::Stream) return true;
    other.queued += data.size();
    other.endpoint->Push({Event::Received, other.id, channel, Bytes(data.begin(), data.end())});
    return true;
}

// Both sides get the code with timedOut false, each at its own Service. Over a cut link the other
// side is not told and runs into its timeout.
void LoopbackTransport::Disconnect(PeerId peer, std::uint32_t code) {
    auto it = ends_.find(peer);
    if (it == ends_.end()) return;
    auto* link = it->second.link;
    auto& mine = link->side[it->second.side];
    auto& other = link->side[1 - it->second.side];
    ends_.erase(it);
    mine.endpoint = nullptr;
    mine.reported = true;
    Push({Event::Disconnected, peer, Channel::Reliable, {}, code, false});
    if (!link->cut && other.endpoint) {
        other.endpoint->ends_.erase(other.id);
        other.endpoint->Push({Event::Disconnected, other.id, Channel::Reliable, {}, code, false});
        other.endpoint = nullptr;
        other.reported = true;
    }
    // Must come last: it may free the link that mine and other refer to.
    if (hub_) hub_->Collect();
}

// Leaves silently: no event for our own handler, and those still queued for this peer are removed.
// The other side's timeout starts now unless the link was already cut.
void LoopbackTransport::Drop(PeerId peer) {
    auto it = ends_.find(peer);
    if (it == ends_.end()) return;
    auto* link = it->second.link;
    link->side[it->second.side].endpoint = nullptr;
    link->side[it->second.side].reported = true;
    if (!link->cut && hub_) {
        link->cut = true;
        link->cutAt = hub_->now_;
    }
    ends_.erase(it);
    std::erase_if(inbox_, [peer](const Event& e) { return e.peer == peer; });
}

void LoopbackTransport::Service(TransportHandler& handler, int) {
    if (hub_) hub_->CheckTimeouts();
    // Only what is queued now: handlers that answer at once must not loop forever.
    std::deque<Event> late;
    const int lateChannel = hub_ && hub_->lateChannel_ ? int(*hub_->lateChannel_) : -1;
    // The count is fixed at the start, so events queued by handlers wait for the next call. The
    // inbox is checked too, because a handler calling Drop can shrink it.
    for (std::size_t n = inbox_.size(); n > 0 && !inbox_.empty(); --n) {
        Event e = std::move(inbox_.front());
        inbox_.pop_front();
        if (e.kind == Event::Received && int(e.channel) == lateChannel)
            late.push_back(std::move(e));
        else
            Dispatch(handler, e);
    }
    for (Event& e : late)
        if (ends_.count(e.peer)) Dispatch(handler, e);  // not dropped meanwhile
}

void LoopbackTransport::Dispatch(TransportHandler& handler, Event& e) {
    switch (e.kind) {
        case Event::Connected: handler.OnConnected(e.peer); break;
        case Event::Disconnected: handler.OnDisconnected(e.peer, e.code, e.timedOut); break;
        case Event::Received:
            // Lowered before the handler runs, so the sender's QueuedBytes no longer includes this
            // packet. If the link has ended meanwhile, the packet is still delivered but there is
            // no count to adjust.
            if (auto end = ends_.find(e.peer); end != ends_.end())
                end->second.link->side[end->second.side].queued -= e.data.size();
            handler.OnReceived(e.peer, e.channel, e.data);
            break;
    }
}

std::string LoopbackTransport::PeerAddress(PeerId peer) const {
    auto it = ends_.find(peer);
    if (it == ends_.end()) return "loopback:?";
    const auto& other = it->second.link->side[1 - it->second.side];
    // host:port as a socket's, the endpoint's name being the host.
    return "loopback:" + (other.endpoint ? other.endpoint->address_ : std::string("gone")) + ":" +
           std::to_string(peer);
}

// Reads the other side's count: what we sent and its Service has not yet handed over.
std::size_t LoopbackTransport::QueuedBytes(PeerId peer) const {
    auto it = ends_.find(peer);
    return it == ends_.end() ? 0 : it->second.link->side[1 - it->second.side].queued;
}

// The flags belong to the link, so both ends get what the connecting side said.
std::uint32_t LoopbackTransport::ConnectFlags(PeerId peer) const {
    auto it = ends_.find(peer);
    return it == ends_.end() ? kConnectFlags : it->second.link->flags;
}

bool LoopbackTransport::IsLocal(PeerId peer) const {
    auto it = ends_.find(peer);
    if (it == ends_.end()) return false;
    const auto* other = it->second.link->side[1 - it->second.side].endpoint;
    return other && other->local_;
}

// Changes only our side's timeout. On a link already cut, the new value counts from the time of
// the cut.
void LoopbackTransport::SetPeerTimeout(PeerId peer, double seconds) {
    auto it = ends_.find(peer);
    if (it != ends_.end()) it->second.link->side[it->second.side].timeout = seconds;
}

}  // namespace kemudi::net
