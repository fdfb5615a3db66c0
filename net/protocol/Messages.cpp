#include "net/protocol/Messages.h"

#include "net/protocol/Wire.h"

namespace kemudi::net {

namespace {

// Comes first in each encoder overload, because DecodeWith takes the first byte of a packet as its
// type.
void Put(Writer& w, MsgType t) { w.U8(static_cast<std::uint8_t>(t)); }

// The first bool lands in the lowest bit: {true, false, true} gives 1 + 4 = 5. One byte holds
// them, so at most eight fit, and GetFlags must be given the same order.
void PutFlags(Writer& w, std::initializer_list<bool> bits) {
    std::uint8_t f = 0, i = 0;
    for (bool b : bits) f |= static_cast<std::uint8_t>((b ? 1 : 0) << i++);
    w.U8(f);
}

// Reads what PutFlags wrote. count must equal the number of pointers: a smaller one would refuse
// flags that are valid, a larger one would let a set bit pass unnoticed.
bool GetFlags(Reader& r, std::uint8_t count, std::initializer_list<bool*> bits) {
    std::uint8_t f;
    if (!r.U8(f)) return false;
    // With count 2, a byte of 3 shifts down to 0 and passes, while 5 leaves 1 and is refused. The
    // targets are untouched on failure.
    if (f >> count) return r.Fail();  // unknown flag bits
    std::uint8_t i = 0;
    for (bool* b : bits) *b = (f >> i++) & 1;
    return true;
}

void PutStrings(Writer& w, const std::vector<std::string>& v) {
    // The count is a single byte, so v must hold no more than 255 strings.
    w.U8(static_cast<std::uint8_t>(v.size()));
    for (const auto& s : v) w.Str(s);
}

bool GetStrings(Reader& r, std::vector<std::string>& v, std::size_t maxCount, std::size_t maxLen) {
    std::uint8_t n;
    // The count is checked before the resize, so a packet cannot make the vector larger than
    // maxCount whatever its byte says.
    if (!r.U8(n) || n > maxCount) return r.Fail();
    v.resize(n);
    for (auto& s : v)
        if (!r.Str(s, maxLen)) return false;
    return true;
}

void PutPlayer(Writer& w, const PlayerInfo& p) {
    w.I32(p.actor);
    w.Str(p.nickname);
    w.Props(p.props);
}

// An actor number of zero or less fails the player even though it was read without trouble; Fail()
// then marks the reader, which DecodeWith checks again through Ok().
bool GetPlayer(Reader& r, PlayerInfo& p) {
    return r.I32(p.actor) && p.actor > 0 && r.Str(p.nickname, kMaxNickname) && r.Props(p.props)
               ? true
               : r.Fail();
}

// Reads the u16 in front of a list. Callers resize to n right away, so max is what bounds their
// allocation; n is not written on failure.
bool GetCount(Reader& r, std::size_t& n, std::size_t max) {
    std::uint16_t c;
    if (!r.U16(c) || c > max) return r.Fail();
    n = c;
    return true;
}

// Only the upper bound is tested, so this relies on OthersBuffered being the highest target. One
// added after it is refused until this line names the new one.
bool GetTarget(Reader& r, RpcTarget& t) {
    std::uint8_t v;
    if (!r.U8(v) || v > static_cast<std::uint8_t>(RpcTarget::OthersBuffered)) return r.Fail();
    t = static_cast<RpcTarget>(v);
    return true;
}

// last is the highest value accepted, not a count. A larger byte is refused rather than cast, so
// an enum that grows needs its last value raised here as well, or the new values reject the whole
// message.
template <class E> bool GetEnum(Reader& r, E& e, E last) {
    std::uint8_t v;
    if (!r.U8(v) || v > static_cast<std::uint8_t>(last)) return r.Fail();
    e = static_cast<E>(v);
    return true;
}

// One overload for each alternative of ClientMessage; std::visit does not compile if one is not
// covered. DecodeClientBody holds the matching reads.
struct ClientEncoder {
    Writer& w;
    void operator()(const msg::Hello& m) {
        Put(w, MsgType::Hello);
        // Magic and version stay in front in this order: the decoder reads them before anything
        // else and, when the version differs, reads nothing more.
        w.U32(kMagic);
        w.U16(m.version);
        w.Str(m.nickname);
    }
    void operator()(const msg::JoinLobby&) { Put(w, MsgType::JoinLobby); }
    void operator()(const msg::LeaveLobby&) { Put(w, MsgType::LeaveLobby); }
    void operator()(const msg::CreateRoom& m) {
        Put(w, MsgType::CreateRoom);
        w.Str(m.name);
        w.U8(m.options.maxPlayers);
        PutFlags(w, {m.options.isOpen, m.options.isVisible});
        w.Props(m.options.customProperties);
        PutStrings(w, m.options.listedProperties);
        w.Str(m.options.password);
        // The byte is left out when both flags are false, and the decoder refuses a zero here.
        // placed alone writes 2, both together write 3.
        if (m.followsRedirect || m.placed) PutFlags(w, {m.followsRedirect, m.placed});
    }
    void operator()(const msg::JoinRoom& m) {
        Put(w, MsgType::JoinRoom);
        w.Str(m.name);
        w.Str(m.password);
        // The same rule with one flag: either no byte at all or a byte of 1.
        if (m.followsRedirect) PutFlags(w, {m.followsRedirect});
    }
    void operator()(const msg::LeaveRoom&) { Put(w, MsgType::LeaveRoom); }
    void operator()(const msg::SetPlayerProps& m) {
        Put(w, MsgType::SetPlayerProps);
        w.Props(m.props);
    }
    void operator()(const msg::SetRoomProps& m) {
        Put(w, MsgType::SetRoomProps);
        // Setting a flag and its value are separate bits: setOpen with isOpen false writes 1, with
        // isOpen true it writes 3.
        PutFlags(w, {m.setOpen, m.isOpen, m.setVisible, m.isVisible});
        w.Props(m.props);
    }
    void operator()(const msg::Kick& m) {
        Put(w, MsgType::Kick);
        w.I32(m.actor);
    }
    void operator()(const msg::Instantiate& m) {
        Put(w, MsgType::Instantiate);
        w.I32(m.viewId);
        w.Str(m.templateName);
        w.Vec3(m.position);
        w.Quat(m.rotation);
    }
    void operator()(const msg::Destroy& m) {
        Put(w, MsgType::Destroy);
        w.I32(m.viewId);
    }
    void operator()(const msg::Rpc& m) {
        Put(w, MsgType::Rpc);
        w.I32(m.viewId);
        // The target goes before the method so that method and arguments form one run to the end
        // of the packet. RpcEvent ends in the same run, which lets EncodeRpcEvent take these bytes
        // over as they are.
        w.U8(static_cast<std::uint8_t>(m.target));
        w.Str(m.method);
        w.ArgList(m.args);
    }
    void operator()(const msg::Stream& m) {
        Put(w, MsgType::Stream);
        w.I32(m.viewId);
        // As with Rpc, everything after the view id has the layout that ends a StreamEvent.
        w.ArgList(m.values);
    }
    void operator()(const msg::StatusRequest& m) {
        Put(w, MsgType::StatusRequest);
        // The request has three forms: nothing after the type, a token, or a token and a flags
        // byte. With withServers the token is written even when empty, because the decoder expects
        // a string before the flags.
        if (!m.token.empty() || m.withServers) w.Str(m.token);
        if (m.withServers) PutFlags(w, {m.withServers});
    }
};

// The server's side of the same scheme, with DecodeServerBody as its mirror. The overloads check
// no limits: a list or text longer than the decoder allows is still written, and the receiver then
// drops the whole message.
struct ServerEncoder {
    Writer& w;
    void operator()(const msg::Welcome& m) {
        Put(w, MsgType::Welcome);
        w.U16(m.version);
        w.I32(m.playersOnline);
        w.I32(m.rooms);
    }
    void operator()(const msg::Closing& m) {
        Put(w, MsgType::Closing);
        w.U8(static_cast<std::uint8_t>(m.cause));
        w.Str(m.text);
    }
    void operator()(const msg::LobbyJoined&) { Put(w, MsgType::LobbyJoined); }
    void operator()(const msg::LobbyLeft&) { Put(w, MsgType::LobbyLeft); }
    void operator()(const msg::RoomList& m) {
        Put(w, MsgType::RoomList);
        // The receiver takes at most kMaxListEntries rooms in one message, so a longer list has to
        // be divided before it gets here.
        w.U16(static_cast<std::uint16_t>(m.rooms.size()));
        for (const auto& r : m.rooms) {
            w.Str(r.name);
            w.U8(r.playerCount);
            w.U8(r.maxPlayers);
            PutFlags(w, {r.isOpen, r.isVisible, r.hasPassword, r.removed});
            w.Props(r.listed);
        }
    }
    void operator()(const msg::Stats& m) {
        Put(w, MsgType::Stats);
        w.I32(m.playersOnline);
        w.I32(m.rooms);
    }
    void operator()(const msg::RoomJoined& m) {
        Put(w, MsgType::RoomJoined);
        w.Str(m.name);
        w.I32(m.actor);
        w.I32(m.master);
        w.U8(m.maxPlayers);
        PutFlags(w, {m.isOpen, m.isVisible, m.hasPassword, m.created});
        w.Props(m.props);
        PutStrings(w, m.listed);
        // Bound by kMaxRoomPlayers on the receiving side; one player too many loses the whole join
        // message, not just that player.
        w.U16(static_cast<std::uint16_t>(m.players.size()));
        for (const auto& p : m.players) PutPlayer(w, p);
    }
    void operator()(const msg::JoinFailed& m) {
        Put(w, MsgType::JoinFailed);
        w.Bool(m.create);
        w.U8(static_cast<std::uint8_t>(m.reason));
        w.Str(m.text);
    }
    void operator()(const msg::RoomLeft&) { Put(w, MsgType::RoomLeft); }
    void operator()(const msg::PlayerJoined& m) {
        Put(w, MsgType::PlayerJoined);
        PutPlayer(w, m.player);
    }
    void operator()(const msg::PlayerLeft& m) {
        Put(w, MsgType::PlayerLeft);
        w.I32(m.actor);
        w.I32(m.master);
    }
    void operator()(const msg::PlayerProps& m) {
        Put(w, MsgType::PlayerProps);
        w.I32(m.actor);
        w.Props(m.props);
    }
    void operator()(const msg::RoomProps& m) {
        Put(w, MsgType::RoomProps);
        PutFlags(w, {m.isOpen, m.isVisible});
        w.Props(m.props);
    }
    void operator()(const msg::Instantiated& m) {
        Put(w, MsgType::Instantiated);
        w.I32(m.owner);
        w.I32(m.viewId);
        w.Str(m.templateName);
        w.Vec3(m.position);
        w.Quat(m.rotation);
    }
    void operator()(const msg::Destroyed& m) {
        Put(w, MsgType::Destroyed);
        w.I32(m.viewId);
    }
    void operator()(const msg::RpcEvent& m) {
        Put(w, MsgType::RpcEvent);
        w.I32(m.sender);
        w.I32(m.viewId);
        // From here on the bytes match those of an Rpc after its target. EncodeRpcEvent depends on
        // that, so a field added to one has to be added to the other.
        w.Str(m.method);
        w.ArgList(m.args);
    }
    void operator()(const msg::StreamEvent& m) {
        Put(w, MsgType::StreamEvent);
        w.I32(m.sender);
        w.I32(m.viewId);
        // Shares its layout with the end of a client's Stream, for EncodeStreamEvent.
        w.ArgList(m.values);
    }
    void operator()(const msg::Error& m) {
        Put(w, MsgType::Error);
        w.U8(static_cast<std::uint8_t>(m.code));
        w.Str(m.text);
    }
    void operator()(const msg::Status& m) {
        Put(w, MsgType::Status);
        w.U32(m.uptimeSeconds);
        w.I32(m.playersOnline);
        w.I32(m.roomCount);
        w.Bool(m.last);
        w.U16(static_cast<std::uint16_t>(m.rooms.size()));
        for (const auto& r : m.rooms) {
            w.Str(r.name);
            w.U8(r.maxPlayers);
            PutFlags(w, {r.isOpen, r.isVisible, r.hasPassword});
            w.I32(r.master);
            w.U32(r.buffered);
            w.U16(static_cast<std::uint16_t>(r.players.size()));
            for (const auto& p : r.players) {
                w.I32(p.actor);
                w.Str(p.nickname);
            }
        }
        // Without servers the message ends after the rooms, and the decoder takes that end as a
        // complete status. When servers are given there must be exactly one per room, or the
        // receiver refuses the message.
        if (m.servers.empty()) return;
        w.U16(static_cast<std::uint16_t>(m.servers.size()));
        for (const auto& s : m.servers) w.Str(s);
    }
    void operator()(const msg::Features& m) {
        Put(w, MsgType::Features);
        w.U32(m.bits);
    }
    void operator()(const msg::Redirect& m) {
        Put(w, MsgType::Redirect);
        w.Bool(m.create);
        w.Str(m.name);
        w.Str(m.address);
    }
    void operator()(const msg::RoomClock& m) {
        Put(w, MsgType::RoomClock);
        w.U32(m.ms);
    }
};

// Zero and negative ids are refused wherever a decoder calls this.
bool ValidViewId(std::int32_t id) { return id > 0; }

// Reads the fields after the type byte, which DecodeWith has already consumed. Bytes left over are
// not looked at here, DecodeWith judges them. A type not listed, such as one that only the server
// sends, ends in the default and is refused.
std::optional<ClientMessage> DecodeClientBody(Reader& r, MsgType type) {
    switch (type) {
        case MsgType::Hello: {
            msg::Hello m;
            std::uint32_t magic;
            // The tests run left to right, so magic is compared only once it has been read, and a
            // packet with the wrong magic is dropped before its version matters.
            if (!r.U32(magic) || magic != kMagic || !r.U16(m.version)) return std::nullopt;
            // Another version may lay out the rest differently; the server refuses it by
            // its version alone.
            if (m.version != kProtocolVersion) return m;
            if (!r.Str(m.nickname, kMaxNickname)) return std::nullopt;
            return m;
        }
        case MsgType::JoinLobby: return msg::JoinLobby{};
        case MsgType::LeaveLobby: return msg::LeaveLobby{};
        case MsgType::CreateRoom: {
            msg::CreateRoom m;
            auto& o = m.options;
            // Each read has its own length limit, and the first failure skips the rest. The fields
            // must stay in the order in which ClientEncoder writes them.
            if (!r.Str(m.name, kMaxRoomName) || !r.U8(o.maxPlayers) ||
                !GetFlags(r, 2, {&o.isOpen, &o.isVisible}) || !r.Props(o.customProperties) ||
                !GetStrings(r, o.listedProperties, kMaxListedKeys, kMaxKey) ||
                !r.Str(o.password, kMaxPassword))
                return std::nullopt;
            // Flags are new: older clients end the message before them, and a flags byte
            // is only sent with a bit set.
            if (!r.AtEnd() && (!GetFlags(r, 2, {&m.followsRedirect, &m.placed}) ||
                               !(m.followsRedirect || m.placed)))
                return std::nullopt;
            return m;
        }
        case MsgType::JoinRoom: {
            msg::JoinRoom m;
            if (!r.Str(m.name, kMaxRoomName) || !r.Str(m.password, kMaxPassword))
                return std::nullopt;
            // The optional byte can only be 1: a 0 leaves followsRedirect false and a 2 is an
            // unknown bit, and both are refused.
            if (!r.AtEnd() && (!GetFlags(r, 1, {&m.followsRedirect}) || !m.followsRedirect))
                return std::nullopt;
            return m;
        }
        case MsgType::LeaveRoom: return msg::LeaveRoom{};
        case MsgType::SetPlayerProps: {
            msg::SetPlayerProps m;
            if (!r.Props(m.props)) return std::nullopt;
            return m;
        }
        case MsgType::SetRoomProps: {
            msg::SetRoomProps m;
            if (!GetFlags(r, 4, {&m.setOpen, &m.isOpen, &m.setVisible, &m.isVisible}) ||
                !r.Props(m.props))
                return std::nullopt;
            return m;
        }
        case MsgType::Kick: {
            msg::Kick m;
            if (!r.I32(m.actor)) return std::nullopt;
            return m;
        }
        case MsgType::Instantiate: {
            msg::Instantiate m;
            // An empty template name is refused along with a bad view id, so whoever handles the
            // message need not test for either.
            if (!r.I32(m.viewId) || !ValidViewId(m.viewId) ||
                !r.Str(m.templateName, kMaxTemplateName) || m.templateName.empty() ||
                !r.Vec3(m.position) || !r.Quat(m.rotation))
                return std::nullopt;
            return m;
        }
        case MsgType::Destroy: {
            msg::Destroy m;
            if (!r.I32(m.viewId) || !ValidViewId(m.viewId)) return std::nullopt;
            return m;
        }
        case MsgType::Rpc: {
            msg::Rpc m;
            if (!r.I32(m.viewId) || !ValidViewId(m.viewId) || !GetTarget(r, m.target))
                return std::nullopt;
            // Taken after the type byte, the view id and the target, and before the method: the
            // packet from this point on is the body that EncodeRpcEvent expects. The method and
            // arguments are still decoded below, so a broken body is refused here and not passed
            // on.
            m.bodyOffset = r.Offset();
            if (!r.Str(m.method, kMaxMethodName) || m.method.empty() || !r.ArgList(m.args))
                return std::nullopt;
            return m;
        }
        case MsgType::Stream: {
            msg::Stream m;
            if (!r.I32(m.viewId) || !ValidViewId(m.viewId)) return std::nullopt;
            // Marks the start of the values for EncodeStreamEvent, after the type byte and the
            // view id.
            m.bodyOffset = r.Offset();
            if (!r.ArgList(m.values)) return std::nullopt;
            return m;
        }
        case MsgType::StatusRequest: {
            msg::StatusRequest m;
            // The bare form: a request of only the type byte keeps the defaults of the struct.
            if (r.AtEnd()) return m;
            // The condition below splits at the question mark, with both || tests in its second
            // half. At the end of the packet the token must not be empty; otherwise a flags byte
            // must follow and must have withServers set, so a 0 there is refused.
            if (!r.Str(m.token, kMaxPassword)) return std::nullopt;
            // A token alone is never empty; an empty one comes with the flags.
            if (r.AtEnd() ? m.token.empty() : !GetFlags(r, 1, {&m.withServers}) || !m.withServers)
                return std::nullopt;
            return m;
        }
        default: return std::nullopt;
    }
}

// The counterpart of DecodeClientBody for messages from the server, with the same division of
// work: fields here, leftovers in DecodeWith. Lists are resized only after GetCount has bounded
// them, and a single bad element rejects the message.
std::optional<ServerMessage> DecodeServerBody(Reader& r, MsgType type) {
    switch (type) {
        case MsgType::Welcome: {
            msg::Welcome m;
            if (!r.U16(m.version) || !r.I32(m.playersOnline) || !r.I32(m.rooms))
                return std::nullopt;
            return m;
        }
        case MsgType::Closing: {
            msg::Closing m;
            if (!GetEnum(r, m.cause, kLastCloseCause) || !r.Str(m.text, kMaxText))
                return std::nullopt;
            return m;
        }
        case MsgType::LobbyJoined: return msg::LobbyJoined{};
        case MsgType::LobbyLeft: return msg::LobbyLeft{};
        case MsgType::RoomList: {
            msg::RoomList m;
            std::size_t n;
            if (!GetCount(r, n, kMaxListEntries)) return std::nullopt;
            m.rooms.resize(n);
            for (auto& e : m.rooms) {
                if (!r.Str(e.name, kMaxRoomName) || !r.U8(e.playerCount) || !r.U8(e.maxPlayers) ||
                    !GetFlags(r, 4, {&e.isOpen, &e.isVisible, &e.hasPassword, &e.removed}) ||
                    !r.Props(e.listed))
                    return std::nullopt;
            }
            return m;
        }
        case MsgType::Stats: {
            msg::Stats m;
            if (!r.I32(m.playersOnline) || !r.I32(m.rooms)) return std::nullopt;
            return m;
        }
        case MsgType::RoomJoined: {
            msg::RoomJoined m;
            std::size_t n;
            // The receiver's own actor number must be positive, the rule GetPlayer applies to the
            // players that follow.
            if (!r.Str(m.name, kMaxRoomName) || !r.I32(m.actor) || m.actor <= 0 ||
                !r.I32(m.master) || !r.U8(m.maxPlayers) ||
                !GetFlags(r, 4, {&m.isOpen, &m.isVisible, &m.hasPassword, &m.created}) ||
                !r.Props(m.props) || !GetStrings(r, m.listed, kMaxListedKeys, kMaxKey) ||
                !GetCount(r, n, kMaxRoomPlayers))
                return std::nullopt;
            // The elements are created first and filled in place. If one fails, m is dropped with
            // those already read.
            m.players.resize(n);
            for (auto& p : m.players)
                if (!GetPlayer(r, p)) return std::nullopt;
            return m;
        }
        case MsgType::JoinFailed: {
            msg::JoinFailed m;
            if (!r.Bool(m.create) || !GetEnum(r, m.reason, kLastJoinError) ||
                !r.Str(m.text, kMaxText))
                return std::nullopt;
            return m;
        }
        case MsgType::RoomLeft: return msg::RoomLeft{};
        case MsgType::PlayerJoined: {
            msg::PlayerJoined m;
            if (!GetPlayer(r, m.player)) return std::nullopt;
            return m;
        }
        case MsgType::PlayerLeft: {
            msg::PlayerLeft m;
            if (!r.I32(m.actor) || !r.I32(m.master)) return std::nullopt;
            return m;
        }
        case MsgType::PlayerProps: {
            msg::PlayerProps m;
            if (!r.I32(m.actor) || !r.Props(m.props)) return std::nullopt;
            return m;
        }
        case MsgType::RoomProps: {
            msg::RoomProps m;
            if (!GetFlags(r, 2, {&m.isOpen, &m.isVisible}) || !r.Props(m.props))
                return std::nullopt;
            return m;
        }
        case MsgType::Instantiated: {
            msg::Instantiated m;
            if (!r.I32(m.owner) || !r.I32(m.viewId) || !ValidViewId(m.viewId) ||
                !r.Str(m.templateName, kMaxTemplateName) || m.templateName.empty() ||
                !r.Vec3(m.position) || !r.Quat(m.rotation))
                return std::nullopt;
            return m;
        }
        case MsgType::Destroyed: {
            msg::Destroyed m;
            if (!r.I32(m.viewId)) return std::nullopt;
            return m;
        }
        case MsgType::RpcEvent: {
            msg::RpcEvent m;
            if (!r.I32(m.sender) || !r.I32(m.viewId) || !ValidViewId(m.viewId) ||
                !r.Str(m.method, kMaxMethodName) || m.method.empty() || !r.ArgList(m.args))
                return std::nullopt;
            return m;
        }
        case MsgType::StreamEvent: {
            msg::StreamEvent m;
            if (!r.I32(m.sender) || !r.I32(m.viewId) || !ValidViewId(m.viewId) ||
                !r.ArgList(m.values))
                return std::nullopt;
            return m;
        }
        case MsgType::Error: {
            msg::Error m;
            // The last valid code is named right here, not through a constant as for the close
            // cause and the join error, so a code added after ViewTaken means a change to this
            // line.
            if (!GetEnum(r, m.code, ErrorCode::ViewTaken) || !r.Str(m.text, kMaxText))
                return std::nullopt;
            return m;
        }
        case MsgType::Status: {
            msg::Status m;
            std::size_t n;
            if (!r.U32(m.uptimeSeconds) || !r.I32(m.playersOnline) || !r.I32(m.roomCount) ||
                !r.Bool(m.last) || !GetCount(r, n, kMaxListEntries))
                return std::nullopt;
            m.rooms.resize(n);
            for (auto& s : m.rooms) {
                std::size_t players;
                if (!r.Str(s.name, kMaxRoomName) || !r.U8(s.maxPlayers) ||
                    !GetFlags(r, 3, {&s.isOpen, &s.isVisible, &s.hasPassword}) ||
                    !r.I32(s.master) || !r.U32(s.buffered) ||
                    !GetCount(r, players, kMaxRoomPlayers))
                    return std::nullopt;
                // The limit holds for each room by itself; what bounds the whole message is the
                // maxMessage check in DecodeWith.
                s.players.resize(players);
                for (auto& p : s.players)
                    if (!r.I32(p.actor) || !r.Str(p.nickname, kMaxNickname)) return std::nullopt;
            }
            // A status without servers is complete at this point. DecodeWith would refuse leftover
            // bytes, so anything further has to be the list of holders.
            if (r.AtEnd()) return m;
            // Asked for withServers: one holder per room.
            std::size_t holders;
            // The equal counts guarantee that servers is either empty or as long as rooms: three
            // rooms with two holders are refused.
            if (!GetCount(r, holders, kMaxListEntries) || holders != m.rooms.size())
                return std::nullopt;
            m.servers.resize(holders);
            for (auto& s : m.servers)
                if (!r.Str(s, kMaxAddress)) return std::nullopt;
            return m;
        }
        case MsgType::Features: {
            msg::Features m;
            if (!r.U32(m.bits)) return std::nullopt;
            return m;
        }
        case MsgType::Redirect: {
            msg::Redirect m;
            // Both the name and the address must have content, so a decoded redirect always has a
            // room and a place to go to.
            if (!r.Bool(m.create) || !r.Str(m.name, kMaxRoomName) || m.name.empty() ||
                !r.Str(m.address, kMaxAddress) || m.address.empty())
                return std::nullopt;
            return m;
        }
        case MsgType::RoomClock: {
            msg::RoomClock m;
            if (!r.U32(m.ms)) return std::nullopt;
            return m;
        }
        default: return std::nullopt;
    }
}

// The frame around both body decoders. M selects the direction and body reads the fields. A
// message comes out only if the body returned one, the reader saw no failure and the packet was
// used up.
template <class M, class F>
std::optional<M> DecodeWith(std::span<const std::uint8_t> packet, std::size_t maxMessage, F body) {
    // The size is tested before anything is read. Since an empty packet is gone after this,
    // reading the type byte below cannot run out of data and its result needs no check.
    if (packet.empty() || packet.size() > maxMessage) return std::nullopt;
    Reader r(packet);
    std::uint8_t t;
    r.U8(t);
    auto m = body(r, static_cast<MsgType>(t));
    // A different-version hello stops early on purpose; everything else must be consumed.
    if (!m || !r.Ok()) return std::nullopt;
    if (!r.AtEnd()) {
        // Has to be decided at compile time: Hello is no alternative of ServerMessage, and
        // std::get_if does not compile for a type the variant does not have.
        if constexpr (std::is_same_v<M, ClientMessage>) {
            const auto* h = std::get_if<msg::Hello>(&*m);
            // The bytes left over belong to a layout unknown here, so they are ignored and the
            // hello is passed on with its version for the caller to answer. A hello of our own
            // version gets no such allowance.
            if (h && h->version != kProtocolVersion) return m;
        }
        return std::nullopt;
    }
    return m;
}

}  // namespace

Bytes Encode(const ClientMessage& m) {
    Bytes out;
    Writer w(out);
    std::visit(ClientEncoder{w}, m);
    return out;
}

// Gives one bare message. Several of them can be joined into one packet with BeginBatch and
// AppendToBatch.
Bytes Encode(const ServerMessage& m) {
    Bytes out;
    Writer w(out);
    std::visit(ServerEncoder{w}, m);
    return out;
}

std::optional<ClientMessage> DecodeClient(std::span<const std::uint8_t> packet,
                                          std::size_t maxMessage) {
    return DecodeWith<ClientMessage>(packet, maxMessage, DecodeClientBody);
}

std::optional<ServerMessage> DecodeServer(std::span<const std::uint8_t> packet,
                                          std::size_t maxMessage) {
    return DecodeWith<ServerMessage>(packet, maxMessage, DecodeServerBody);
}

// Builds an RpcEvent without decoding and encoding the arguments again. body must be the client's
// packet from Rpc::bodyOffset to its end; it is copied unchecked, so it should come from a packet
// that DecodeClient accepted.
Bytes EncodeRpcEvent(std::int32_t sender, std::int32_t viewId, std::span<const std::uint8_t> body) {
    Bytes out;
    // 9 is the type byte and two ids of four bytes each, so the buffer is allocated once.
    out.reserve(9 + body.size());
    Writer w(out);
    Put(w, MsgType::RpcEvent);
    w.I32(sender);
    w.I32(viewId);
    w.Raw(body);
    return out;
}

// The same shortcut for streams: body runs from Stream::bodyOffset to the end of the client's
// packet, and the receiver decodes the result as an ordinary StreamEvent.
Bytes EncodeStreamEvent(std::int32_t sender, std::int32_t viewId,
                        std::span<const std::uint8_t> body) {
    Bytes out;
    out.reserve(9 + body.size());
    Writer w(out);
    Put(w, MsgType::StreamEvent);
    w.I32(sender);
    w.I32(viewId);
    w.Raw(body);
    return out;
}

// Measures by encoding into a buffer that is then dropped. The result follows the wire format by
// itself, at the cost of a full encoding for each call.
std::size_t EncodedSize(const Properties& props) {
    Bytes out;
    Writer w(out);
    w.Props(props);
    return out.size();
}

// An entry's share of a list message: the list with it less the list without.
std::size_t EncodedSize(const RoomInfo& info) {
    // Both messages carry the type byte and the u16 count, so those 3 bytes cancel out and the
    // entry alone remains.
    return Encode(ServerMessage{msg::RoomList{{info}}}).size() -
           Encode(ServerMessage{msg::RoomList{}}).size();
}

// The room's share of a Status, found by the same subtraction. Neither message has servers, so the
// holder's address that withServers adds for a room is not included.
std::size_t EncodedSize(const RoomStatus& status) {
    msg::Status one;
    one.rooms.push_back(status);
    return Encode(ServerMessage{one}).size() - Encode(ServerMessage{msg::Status{}}).size();
}

// Stops at the first argument of type Bytes; an empty list gives false.
bool HasBytes(const Args& args) {
    for (const auto& a : args)
        if (a.Is(ValueType::Bytes)) return true;
    return false;
}

std::string_view JoinErrorName(JoinError e) {
    switch (e) {
        case JoinError::None: return "none";
        case JoinError::NotFound: return "no such room";
        case JoinError::Full: return "room full";
        case JoinError::Closed: return "room closed";
        case JoinError::WrongPassword: return "wrong password";
        case JoinError::NameTaken: return "room name taken";
        case JoinError::InvalidName: return "invalid room name";
        case JoinError::TooManyRooms: return "too many rooms";
        case JoinError::AlreadyInRoom: return "already in a room";
        case JoinError::InvalidOptions: return "invalid room options";
        case JoinError::TooManyAttempts: return "too many wrong passwords, wait";
        case JoinError::ServerFull: return "server full";
    }
    return "unknown";
}

std::string_view ErrorCodeName(ErrorCode e) {
    switch (e) {
        case ErrorCode::None: return "none";
        case ErrorCode::NotInRoom: return "not in a room";
        case ErrorCode::NotOwner: return "not the owner";
        case ErrorCode::NotMaster: return "not the master client";
        case ErrorCode::UnknownView: return "unknown view";
        case ErrorCode::RateLimited: return "rate limited";
        case ErrorCode::Malformed: return "malformed message";
        case ErrorCode::BufferFull: return "room buffer full";
        case ErrorCode::InvalidArgument: return "invalid argument";
        case ErrorCode::NotAllowed: return "not allowed now";
        case ErrorCode::ViewTaken: return "view id taken";
    }
    return "unknown";
}

std::string_view CloseCauseName(CloseCause c) {
    switch (c) {
        // None reads as "left" here, unlike the "none" of the two functions above, so this text
        // cannot be used to test for the absence of a cause.
        case CloseCause::None: return "left";
        case CloseCause::VersionMismatch: return "version mismatch";
        case CloseCause::ServerFull: return "server full";
        case CloseCause::Kicked: return "kicked";
        case CloseCause::Idle: return "idle";
        case CloseCause::HelloTimeout: return "no hello";
        case CloseCause::Malformed: return "malformed messages";
        case CloseCause::Flooding: return "flooding";
        case CloseCause::ServerShutdown: return "server shutdown";
        case CloseCause::BadHello: return "bad hello";
        case CloseCause::Timeout: return "timeout";
        case CloseCause::ConnectFailed: return "connect failed";
        case CloseCause::StatusDone: return "status sent";
        case CloseCause::TooSlow: return "too slow";
    }
    return "unknown";
}

// Returns the enumerators' own spelling, not a phrase as the functions above do, and "?" for a
// value outside them.
std::string_view RpcTargetName(RpcTarget t) {
    switch (t) {
        case RpcTarget::All: return "All";
        case RpcTarget::Others: return "Others";
        case RpcTarget::MasterClient: return "MasterClient";
        case RpcTarget::AllBuffered: return "AllBuffered";
        case RpcTarget::OthersBuffered: return "OthersBuffered";
    }
    return "?";
}

}  // namespace kemudi::net
