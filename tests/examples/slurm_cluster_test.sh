#!/bin/bash
# Starts a one-node Slurm cluster on this machine (munge and Slurm's two
# daemons, configured in a temporary folder, listening on localhost only),
# submits the example job array for a 2 x 2 split of a small project, waits
# for its join and checks that the joined map equals the whole render byte
# for byte; then a run with one failing task, whose join must leave the
# queue instead of waiting for ever. The daemons are stopped and the folder
# removed however it ends.
#
#   slurm_cluster_test.sh TEXMILL_RENDER EXAMPLES_DIR
set -euo pipefail

render=$1
examples=$2
work=$(mktemp -d /tmp/texmill_slurm_XXXXXX)
chmod 700 "$work"
pids=()

stop() {
  local status=$?
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    # Bounded: a daemon that ignores the signal is killed.
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
  done
  if [ $status -ne 0 ]; then
    for log in "$work"/*.log "$work"/out/tiles/slurm-*.out; do
      [ -f "$log" ] && { echo "--- $log"; tail -n 30 "$log"; }
    done
  fi
  rm -rf "$work"
  exit $status
}
trap stop EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

for program in munged mungekey slurmctld slurmd sbatch squeue; do
  command -v "$program" >/dev/null || fail "$program is missing: install munge and slurm-wlm (scripts/setup.sh)"
done

# Free ports above the usual ones, chosen by the system.
read -r ctld_port slurmd_port < <(python3 -c '
import socket
s = [socket.socket() for _ in range(2)]
for x in s: x.bind(("127.0.0.1", 0))
print(*(x.getsockname()[1] for x in s))')

# munge: its own key, socket and files in the folder.
mungekey --create --keyfile="$work/munge.key" --bits=1024
chmod 400 "$work/munge.key"
munged --force --foreground --key-file="$work/munge.key" --socket="$work/munge.socket" \
  --pid-file="$work/munged.pid" --log-file="$work/munged.log" --seed-file="$work/munged.seed" \
  >"$work/munged.out.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$work/munge.socket" ] && break; sleep 0.1; done
[ -S "$work/munge.socket" ] || fail "munged did not start"

user=$(id -un)
mkdir -p "$work/state" "$work/spool" "$work/out"
cat > "$work/slurm.conf" <<CONF
ClusterName=texmilltest
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=$user
SlurmdUser=$user
AuthType=auth/munge
AuthInfo=socket=$work/munge.socket
CredType=cred/munge
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
ReturnToService=2
SlurmdTimeout=30
InactiveLimit=0
NodeName=texmilltest NodeHostname=localhost NodeAddr=127.0.0.1 CPUs=2 State=UNKNOWN
PartitionName=test Nodes=texmilltest Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF=$work/slurm.conf

slurmctld -D -i -f "$SLURM_CONF" >"$work/slurmctld.out.log" 2>&1 &
pids+=($!)
slurmd -D -N texmilltest -f "$SLURM_CONF" >"$work/slurmd.out.log" 2>&1 &
pids+=($!)

# Bounded wait until the node takes jobs.
ready=
for _ in $(seq 300); do
  state=$(sinfo -h -N -o '%t' 2>/dev/null | head -n 1 || true)
  if [ "$state" = idle ]; then
    ready=1
    break
  fi
  sleep 0.2
done
[ -n "$ready" ] || fail "the Slurm node did not come up (state '${state:-none}')"

# A small project, and the whole map rendered here for comparison.
cat > "$work/project.xml" <<'XML'
<?xml version="1.0" encoding="utf-8"?>
<TexmillSettings Data="Project Slurm 37x23">
 <Item Data="Modules">
  <Item Data="Perlin">
   <Item Data="Frequency=1.5"/>
   <Item Data="Lacunarity=2.0"/>
   <Item Data="OctaveCount=6"/>
   <Item Data="Persistence=0.5"/>
   <Item Data="Quality=QUALITY_BEST"/>
   <Item Data="Seed=3"/>
  </Item>
 </Item>
 <Item Data="Renderer">
  <Item Data="LightAzimuth=45.0"/>
  <Item Data="LightBrightness=1.0"/>
  <Item Data="LightColor=rgba(255,255,255,0)"/>
  <Item Data="LightContrast=1.0"/>
  <Item Data="LightElev=45.0"/>
  <Item Data="LightIntensity=1.0"/>
  <Item Data="PlanarVedodir">
   <Item Data="EnableSeamless=false"/>
   <Item Data="LowerXBound=-1.0"/>
   <Item Data="UpperXBound=1.0"/>
   <Item Data="LowerZBound=-1.0"/>
   <Item Data="UpperZBound=1.0"/>
  </Item>
  <Item Data="SphericalVedodir">
   <Item Data="SouthLatBound=-90.0"/>
   <Item Data="NorthLatBound=90.0"/>
   <Item Data="WestLonBound=-180.0"/>
   <Item Data="EastLonBound=180.0"/>
  </Item>
  <Item Data="CylindricalVedodir">
   <Item Data="LowerAngleBound=-180.0"/>
   <Item Data="UpperAngleBound=180.0"/>
   <Item Data="LowerHeightBound=-10.0"/>
   <Item Data="UpperHeightBound=10.0"/>
  </Item>
 </Item>
 <ColorItem Color="-1.0=rgba(255,255,255,255)"/>
 <ColorItem Color="1.0=rgba(0,0,0,255)"/>
</TexmillSettings>
XML
"$render" --quiet --size 37x23 --mode height --height-range -1.5,1.5 "$work/project.xml" "$work/whole.r16"

export TEXMILL_RENDER=$render
join=$("$examples/submit.sh" "$work/project.xml" 37x23 2 2 -1.5,1.5 "$work/out/joined.r16")
echo "join job $join"

# Bounded wait for the join job to leave the queue.
for _ in $(seq 600); do
  [ -z "$(squeue -h -j "$join" 2>/dev/null || true)" ] && break
  sleep 0.2
done
[ -f "$work/out/joined.r16" ] || fail "the join job wrote nothing"
ls "$work/out/tiles"/tile_x*_y*.r16 | wc -l | grep -qx 4 || fail "not 4 tiles"
cmp "$work/whole.r16" "$work/out/joined.r16" || fail "the joined map differs from the whole render"
echo "joined map equals the whole render"

# One task fails: the join can never run, and must be cancelled rather than
# left pending.
cat > "$work/failing_render.sh" <<SH
#!/bin/sh
[ "\$SLURM_ARRAY_TASK_ID" = 1 ] && { echo "task 1 fails on purpose" >&2; exit 3; }
exec "$render" "\$@"
SH
chmod +x "$work/failing_render.sh"
mkdir -p "$work/failed"
export TEXMILL_RENDER=$work/failing_render.sh
join=$("$examples/submit.sh" "$work/project.xml" 37x23 2 2 -1.5,1.5 "$work/failed/joined.r16")
echo "join job $join (one task failing)"
left=
for _ in $(seq 600); do
  if [ -z "$(squeue -h -j "$join" 2>/dev/null || true)" ]; then
    left=1
    break
  fi
  sleep 0.2
done
[ -n "$left" ] || fail "the join job of a failed array is still queued: $(squeue -h -j "$join" -o '%T %r' 2>&1)"
[ ! -e "$work/failed/joined.r16" ] || fail "the join of a failed array wrote a map"
echo "the join of a failed array was cancelled"
