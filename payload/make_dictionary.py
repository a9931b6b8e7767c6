#!/usr/bin/env python3
"""Writes the product's Italian word list (Italian.dic).

The list is made from Italian stems and the regular endings of nouns,
adjectives and verbs, one word a line, sorted, CR LF line breaks. It is
deterministic: the same script always writes the same bytes.
"""
import sys

NOUN_STEMS = """
acqu aer alber amic anim ann armadi artist aut bagn bambin banc barc bicchier
bosc bottigli brocc cald camer camp can cant capell carn cart cas castell cavall
cen cerchi chiav ciel citt colt compagn cont cors cuc cucin cuor dent dit don
donn dott fam fanciull fest fett figl fior fium foc fogl fontan form fratell
frutt fung gatt gelat giardin giorn gioc gonn grad gran guerr gust imbut inchiostr
isol lag lamp lan lavor lett libr lun madr man mar mattin medic mel mercat mes
minestr mond montagn mur muse nas nav nebbi negozi nev nipot nonn nott numer
occhi olio ombr ombrell orecchi orolog ort ospedal padr paes palazz pan panc
paol parol part pass pastor patat pecor penn pens pesc piatt piazz pied pietr
pioggi pittor pont port post prat prezz principess pugn quadr radic ragazz ram
rent ricc rist riv ros sal sap scal scarp scatol scuol sed segn sell sentier
sera sol sold sorell spad specchi spiagg stagn stanz stell strad studi tavol
tazz teatr temp terr tett tigr tort tren uccell uom uov vacc vall vas vent
verm vest vett vign vill vin viol vis voc volp zain zucc
""".split()

VERB_STEMS = """
abit access accompagn alz am ammir and annunci apr arriv ascolt aspett
ball bev cad cammin cant cap cerc chiam chiud colpi compr conosc corr cred cresc
cuc decid desider dimentic dipint disegn divid dorm entr fin firm gioc gir guard
guid impar incontr insegn lasci lav legg lod mand mangi mett mostr nasc nuot
pag parl part pass pens perd perm port prend prepar prov pul racc rest ricord
rid ripet rispond salt sapr scend scriv sent serv sogn sorrid spieg sped spost
stud suon telefon termin torn trov us usc vend ven vest viaggi vinc viv vol
""".split()

NOUN_ENDINGS = ["o", "i", "a", "e", "ino", "ini", "ina", "ine", "etto", "etti",
                "etta", "ette", "one", "oni", "accio", "acci", "uccio", "ella",
                "elle", "ello", "elli", "aio", "ai", "iere", "ieri", "ista",
                "isti", "iste", "ata", "ate", "eria", "erie", "ezza", "ezze"]

VERB_ENDINGS = ["are", "ere", "ire", "o", "i", "a", "iamo", "ate", "ete", "ite",
                "ano", "ono", "avo", "avi", "ava", "avamo", "avate", "avano",
                "evo", "evi", "eva", "evamo", "evate", "evano", "ivo", "ivi",
                "iva", "ivamo", "ivate", "ivano", "ai", "asti", "ammo", "aste",
                "arono", "ei", "esti", "emmo", "este", "erono", "ii", "isti",
                "immo", "iste", "irono", "erò", "erai", "erà", "eremo", "erete",
                "eranno", "erei", "eresti", "erebbe", "eremmo", "ereste",
                "erebbero", "ando", "endo", "ato", "ata", "ati", "ate", "uto",
                "uta", "uti", "ute", "ito", "ita", "iti", "ite", "ante",
                "ente", "anti", "enti", "ino", "iate", "ano", "isca", "iscano",
                "isco", "isci", "isce", "iscono"]

PREFIXES = ["", "ri", "dis", "pre"]


def words():
    found = set()
    for stem in NOUN_STEMS:
        for ending in NOUN_ENDINGS:
            found.add(stem + ending)
    for prefix in PREFIXES:
        for stem in VERB_STEMS:
            for ending in VERB_ENDINGS:
                found.add(prefix + stem + ending)
    return sorted(found)


def main():
    lines = "".join(word + "\r\n" for word in words())
    # 8-bit ANSI: the accented letters in the code page of Western Windows.
    with open(sys.argv[1], "wb") as out:
        out.write(lines.encode("cp1252"))


if __name__ == "__main__":
    main()
