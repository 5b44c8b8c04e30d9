# SPDX-License-Identifier: MIT
# bash completion for pelorim-cli

_pelorim_cli() {
  local cur prev words cword
  if declare -F _init_completion >/dev/null; then
    _init_completion -s || return
  else
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
  fi

  local encodings="utf-8 ansi shift_jis gbk gb2312 gb18030 big5 euc-jp euc-kr uhc koi8-r koi8-u
    cp437 cp850 cp852 cp866 cp874 cp932 cp936 cp949 cp950 cp1250 cp1251 cp1252 cp1253 cp1254
    cp1255 cp1256 cp1257 cp1258 iso-8859-1 iso-8859-2 iso-8859-3 iso-8859-4 iso-8859-5
    iso-8859-6 iso-8859-7 iso-8859-8 iso-8859-9 iso-8859-13 iso-8859-15"
  local colours="白色 浅灰 灰色 黑色 浅绿 亮绿 纯绿 深绿 黑绿 浅粉 紫红 紫色 酱紫"

  case $prev in
    -V | --symbol-version)
      COMPREPLY=($(compgen -W "$(echo {0..40})" -- "$cur"))
      return
      ;;
    -l | --level)
      COMPREPLY=($(compgen -W "L M Q H" -- "$cur"))
      return
      ;;
    --symbol)
      COMPREPLY=($(compgen -W "qr micro rmqr" -- "$cur"))
      return
      ;;
    -m | --mask)
      COMPREPLY=($(compgen -W "auto best 0 1 2 3 4 5 6 7" -- "$cur"))
      return
      ;;
    -e | --encoding)
      COMPREPLY=($(compgen -W "$encodings" -- "$cur"))
      return
      ;;
    -t | --type)
      COMPREPLY=($(compgen -W "bmp png svg eps pdf txt utf8 utf8i ascii ansi" -- "$cur"))
      return
      ;;
    -o | --output | -r | --read)
      COMPREPLY=($(compgen -f -- "$cur"))
      return
      ;;
    --foreground | --background)
      COMPREPLY=($(compgen -W "$colours" -- "$cur"))
      return
      ;;
    --rmqr-height)
      COMPREPLY=($(compgen -W "7 9 11 13 15 17" -- "$cur"))
      return
      ;;
    --scale | -s | --size | --margin | -j | --jobs | --dpi | --first-line)
      return
      ;;
    --split)
      COMPREPLY=($(compgen -W "auto $(echo {2..16})" -- "$cur"))
      return
      ;;
    # The payload builders' fields: free values, and the Wi-Fi authentications.
    --auth)
      COMPREPLY=($(compgen -W "WPA SAE WEP nopass" -- "$cur"))
      return
      ;;
    --ssid | --password | --name | --org | --title | --tel | --email | --url | --adr | --note | \
      --summary | --start | --end | --location | --description | --geo | --call | --sms | \
      --body | --mailto | --subject | --iban | --bic | --amount | --purpose | --reference | --text)
      return
      ;;
  esac

  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "-V --symbol-version -l --level -m --mask -e --encoding -o --output
      -t --type --scale -s --size --margin --foreground --background --info --verify --verify=text --batch
      -j --jobs --first-line -r --read --dpi --eci --symbol --split
      --wifi --ssid --password --auth --hidden --vcard --mecard --name --org --title --tel
      --email --url --adr --note --event --summary --start --end --location --description
      --geo --call --sms --body --mailto --subject --epc --iban --bic --amount --purpose
      --reference --text --csv --rmqr-height
      -h --help --version" -- "$cur"))
    return
  fi
  COMPREPLY=($(compgen -f -- "$cur"))
}

complete -o filenames -F _pelorim_cli pelorim-cli
