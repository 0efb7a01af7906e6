#pragma once

#include "KlassenObjekt.h"

#include <QString>

#include <memory>

namespace stammlader::server {

// Every object the program keeps in its session slot: the CORBA client
// ("CorbaClient"), the server session ("Session") and the client's local
// session ("LocalSession"). The program holds whichever it created in one
// place and calls members by name, so all members live here; an object that
// lacks one raises error 438. KlassenName() gives the type name.
class Session : public Objekt {
public:
    // CORBA client
    virtual void InitIP(const QString& protokoll, const QString& server);
    virtual void InitClient(const QString& protokoll, const QString& server, const QString& leer);

    // server session
    virtual bool SessionAnmelden(const QString& benutzer, const QString& passwort, const QString& programm);
    virtual QString SessionId();
    virtual QString Version();   // also on the local session: fails until a user is logged on
    virtual QString PatchlevelErmitteln();
    virtual QString NutzerBereich();
    virtual std::shared_ptr<KlassenObjekt> CreateObject(const QString& klasse);
    // The three-argument form: proxy comes back true when the caller must wrap
    // the returned object in a local proxy.
    virtual std::shared_ptr<KlassenObjekt> CreateObject(const QString& klasse, bool zweites, bool& proxy);
    virtual void SessionAbmelden();
    // The server-wide import lock: one import at a time per server. True when
    // the session holds it now, false when another holds it. A server without
    // such a lock answers true.
    virtual bool ImportSperren();
    virtual void ImportFreigeben();
    // Who holds the import lock while ImportSperren answers false, as far as
    // the server knows: its program and workstation ("Stammlader <host>"),
    // role, address and since when; empty when it cannot tell.
    virtual QString ImportSperreInhaber();
    // Makes everything written so far durable; raises the server's fault
    // when that fails, and then nothing of the open write group is kept.
    // A server that writes at once does nothing.
    virtual void Festschreiben();
    // Journal records written through this session, counted from its start,
    // and how many of the first of them are known to be durable; the others
    // are lost when the open write group fails. A question: never raises.
    // A server that writes at once answers the same for both.
    virtual qint64 JournalGeschrieben();
    virtual qint64 JournalDauerhaft();
    // False once the connection to the server's storage is lost: every later
    // call fails as well, so a run ends instead of failing record by record.
    // A server without a connection answers true.
    virtual bool VerbindungBesteht();
    // The identity of the server this session reaches, the same through
    // every way that reaches it; readable before the logon. Empty when the
    // server has none or cannot tell.
    virtual QString ServerKennung();
    // Where the server is, for messages: a file or a connection text without
    // a secret. Empty when unknown.
    virtual QString ServerOrt();

    // local session
    virtual QString BenutzerKennung();
    virtual void DialogAbmelden();
};

} // namespace stammlader::server
