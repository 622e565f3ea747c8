// The session's two connections ("Geral" and "Db") pointed at a benchmark's database, then
// given back as they were: another benchmark of the same run may have opened them already.
#pragma once
#include "platform/data/connection.h"

class ConexoesSessaoEmprestadas {
public:
    ConexoesSessaoEmprestadas()
    {
        geral = Connection::Find(kSharedDatabaseName);
        db = Connection::Find(kSessionConnectionName);
        tinhaGeral_ = geral != nullptr;
        tinhaDb_ = db != nullptr;
        if (geral)
            geralAntes_ = geral->Params();
        else
            geral = new Connection(kSharedDatabaseName);
        if (db)
            dbAntes_ = db->Params();
        else
            db = new Connection(kSessionConnectionName);
    }
    ~ConexoesSessaoEmprestadas() { Devolve(); }

    // Closes both and reopens what was open before (or deletes what was created here); the
    // benchmark's database can be dropped afterwards.
    void Devolve()
    {
        if (!geral)
            return;
        geral->Close();
        db->Close();
        if (tinhaGeral_)
            geral->Open(geralAntes_);
        else
            delete geral;
        if (tinhaDb_)
            db->Open(dbAntes_);
        else
            delete db;
        geral = db = nullptr;
    }

    Connection *geral = nullptr;
    Connection *db = nullptr;

private:
    ConnectionParams geralAntes_, dbAntes_;
    bool tinhaGeral_ = false, tinhaDb_ = false;
};
