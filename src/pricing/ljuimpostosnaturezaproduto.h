// The product's own CFOP groups: a three-character group for each nature kind that uses them
// (1, 2, 3, 4, 8 and 9), internal or interstate operation, and final consumer or not.
#pragma once
#include <QString>
#include <QtGlobal>

class TImpostosNaturezaProduto {
public:
    // The group of that combination; empty for a nature kind without groups.
    QString Grupo(quint8 tipoNatureza, bool interna, bool consumidorFinal) const
    {
        const int kind = kindIndex(tipoNatureza);
        return kind < 0 ? QString() : groups_[kind][interna ? 0 : 1][consumidorFinal ? 0 : 1];
    }
    // Sets the group of that combination; a nature kind without groups is ignored.
    void SetGrupo(quint8 tipoNatureza, bool interna, bool consumidorFinal, const QString &grupo)
    {
        const int kind = kindIndex(tipoNatureza);
        if (kind >= 0)
            groups_[kind][interna ? 0 : 1][consumidorFinal ? 0 : 1] = grupo;
    }

private:
    static int kindIndex(quint8 tipoNatureza)
    {
        switch (tipoNatureza) {
        case 1: return 0;
        case 2: return 1;
        case 3: return 2;
        case 4: return 3;
        case 8: return 4;
        case 9: return 5;
        default: return -1;
        }
    }
    QString groups_[6][2][2];
};
