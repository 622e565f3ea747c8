// The sale-document maintenance offscreen against the real server, as its tests open it: a
// suite database with the demo's documents, the lookups the screen calls, the screen's data
// module on the suite's shared database, the scripted answerer, and modal dialogs shown and
// handed to the test (aoMostrar) instead of waiting for a user.
#pragma once
#include "demo_notas.h"
#include "permissoes.h"
#include "documents/ljdconnot.h"
#include "documents/ljfconnot.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_formularios.h"
#include "lookups/ljdlcnot.h"
#include "lookups/ljdlcpar.h"
#include "lookups/ljflcnot.h"
#include "lookups/ljflcpar.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/maskedit.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
#include "support/testdb.h"

#include <QBitArray>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>

using namespace Qt::StringLiterals;

class TelaNota : public ::testing::Test {
protected:
    // A suite's own database with the demo's documents (each fixture opens and closes its own).
    static void AbreSuite(const QString &nome)
    {
        suite = new DatabaseSuite(nome);
        CarregaDemoNotas(*suite);
    }
    static void FechaSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        DefineTipoBanco(1);
        TipoBancoLogin = 1;
        FilialTrabalho = u"001"_s;
        Permite({195, 196, 197, 260, 331});
        DefineNotaConsulta(QString(), QString(), QString(), QString());
        SetModalRunner([this](QDialog &d) {
            dialogos << d.objectName();
            d.setResult(QDialog::Rejected);
            d.show();
            if (aoMostrar)
                aoMostrar(d);
            d.hide();
            return d.result();
        });
        dmPar = new TdmAchaPar(suite->Db());
        par = new TfrmAchaPar;
        dmNF = new TdmLocalizaNF(suite->Geral());
        nf = new TfrmLocalizaNF;
        dm = new TDmConsultaNota(suite->Geral(), nullptr);
    }
    void TearDown() override
    {
        delete tela;
        delete dm;
        delete nf;
        delete dmNF;
        delete par;
        delete dmPar;
        SetModalRunner(nullptr);
        DefineExtensaoConNot(nullptr);
        DefineTipoBanco(0);
        TipoBancoLogin = 0;
        PermissoesSessao = QBitArray(1000);
    }
    TFrmConNot *Abre()
    {
        tela = new TFrmConNot;
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->resize(1180, 660);
        tela->show();
        respostas.Clear();
        return tela;
    }
    template <typename T = QWidget>
    T *W(const char *nome) const
    {
        T *w = tela->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_TRUE(w) << nome;
        return w;
    }
    // The four key fields as a user fills them.
    void Chave(const QString &filial, const QString &ecf, const QString &serie, const QString &nota)
    {
        DefineValorComboDominio(W<QComboBox>("Edfilial"), filial);
        W<MaskEdit>("EdECF")->DefineTexto(ecf);
        W<QComboBox>("cb_Serie")->setCurrentText(serie);
        W<MaskEdit>("Ednota")->DefineTexto(nota);
    }
    void Carrega(const QString &ecf, const QString &serie, const QString &nota)
    {
        Chave(u"001"_s, ecf, serie, nota);
        tela->EdnotaExit();
    }
    // The loaded document's sequence, empty when none is shown.
    QString Documento() const
    {
        Query *v = dm->Venda;
        return v->Active() && !v->IsEmpty() ? v->FieldByName(u"SEQUEN"_s).AsString().trimmed() : QString();
    }
    QString Texto(const char *nome) const { return W<QLineEdit>(nome)->text(); }
    int Aba(const char *nome) const { return W<QTabWidget>("pgNota")->indexOf(W<QWidget>(nome)); }

    static inline DatabaseSuite *suite = nullptr;
    ScriptedAnswerer respostas;
    QStringList dialogos;
    std::function<void(QDialog &)> aoMostrar;
    TdmAchaPar *dmPar = nullptr;
    TfrmAchaPar *par = nullptr;
    TdmLocalizaNF *dmNF = nullptr;
    TfrmLocalizaNF *nf = nullptr;
    TDmConsultaNota *dm = nullptr;
    TFrmConNot *tela = nullptr;
};

